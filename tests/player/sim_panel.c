/* Runs a player sketch's firmware on an emulated ATmega328P (simavr) with an
 * emulated panel on its TWI bus, and after every frame the sketch marks as
 * shown compares the panel's display RAM with that frame of a raw .bin.
 *
 *   sim_panel FIRMWARE.elf FRAMES.bin ssd1306|ssd1306-spi|sh1106|qmk@ADDR WIDTH HEIGHT FRAMES [FPS]
 *
 * With FPS the panel is also looked at three quarters into every frame's
 * time, (k + 3/4) / FPS after the first frame is on the panel (the clip's
 * time starts there), where it must show frame k: late enough for a whole
 * frame to have crossed the bus at 30 fps, early enough that the next has
 * not begun. A player whose clock drifts by a fraction of a millisecond a
 * frame fails within a few seconds. And no frame's slot may overrun: the
 * player decodes frame k + 1 in frame k's time, after sending frame k, so
 * the decoding's cycles and frame k's bus time (simavr's TWI takes none: 9
 * clocks a byte and 2 a transaction at 400 kHz, as below) must stay within a
 * frame's time. The first frame is decoded and sent at start-up, before the
 * clip's time: frame 1's decoding has the whole of frame 0's time.
 *
 * The chip is an ATmega328P, or the one SIM_PANEL_MCU names by simavr's
 * name (atmega2560) for a sketch built for another board.
 *
 * ssd1306: simavr's SSD1306 part holds the RAM, on the TWI bus; ssd1306-spi:
 * the same part on the SPI bus, its chip select, data/command and reset on
 * the Uno's pins 10, 9 and 8 (PB2, PB1, PB0). sh1106: simavr has no SH1106,
 * so a model of its 132-column RAM (page and column addressing, as the
 * player uses them) answers on the bus, and the glass is columns 2..129.
 * qmk@ADDR: the QMK module's firmware on an ATmega32U4 (a Pro Micro's, at
 * 16 MHz), the frame read from QMK's OLED buffer at data address ADDR (hex,
 * as avr-nm gives it); no bus: the driver sends the buffer on its own.
 * The sketch marks its steps by writing GPIOR0 (1: decoding starts, 2: it
 * ends, 3: the panel has the frame). Prints one line of figures; exits 0 when
 * every frame matched. With SIM_PANEL_TRACE set to a file's name, one line a
 * frame goes there: its decode cycles, the cycles from its first bus
 * transaction to the panel having it, and its bus bytes and transactions
 * (what the stream encoder's decode budget is measured from). */
#include <libelf.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "avr_ioport.h"
#include "avr_spi.h"
#include "avr_twi.h"
#include "sim_avr.h"
#include "sim_elf.h"
#include "parts/ssd1306_virt.h"

#define GPIOR0_ADDRESS 0x3E /* data space address of GPIOR0 on the ATmega328P */
#define PANEL_ADDRESS 0x3C
#define SH1106_COLUMNS 132
#define SH1106_OFFSET 2
#define MAX_CYCLES 4000000000ull /* a stuck sketch fails instead of running on */

static struct {
    avr_t *avr;
    ssd1306_t ssd1306;
    int sh1106, spi, qmk;
    unsigned long buffer_address; /* qmk: the driver's buffer in data space */
    uint8_t ram[8][SH1106_COLUMNS]; /* the SH1106 model */
    int selected, index, data, page, column;
    avr_irq_t *twi_input;

    const uint8_t *frames;
    long frame_bytes, frame_count, width, pages, to_check;
    long checked, failures;
    avr_cycle_count_t decode_start, decode_cycles_max, decode_cycles_sum;
    avr_cycle_count_t show_cycles_max; /* decoding starts .. the frame is shown */
    long decodes;
    long bus_bytes, bus_bytes_first, bus_bytes_rest, transactions_rest;
    int done;

    double fps;
    int started;
    avr_cycle_count_t start; /* the first frame's decoding starts */
    long samples, sample_misses;

    FILE *trace;
    avr_cycle_count_t last_decode, send_start;
    long frame_transactions;
    double sent_cycles; /* the bus time of the frame sent last, in CPU cycles */
    avr_cycle_count_t first_decode;
    long slots, slots_over;
    double slot_worst;
} sim;

static double bus_cycles(long bytes, long transactions) {
    return (double)(bytes * 9 + transactions * 2) / 400000.0 * (double)sim.avr->frequency;
}

/* The SH1106 model: control byte 0x00 commands, 0x40 data; B0+page, column
 * low nibble 00..0F, high nibble 10..1F; data written at page/column with
 * the column counting up. Other commands are taken and ignored. */
static void sh1106_byte(uint8_t b) {
    if (sim.index++ == 0) {
        sim.data = (b & 0x40) != 0;
        return;
    }
    if (sim.data) {
        if (sim.page < 8 && sim.column < SH1106_COLUMNS) sim.ram[sim.page][sim.column] = b;
        ++sim.column;
    } else if ((b & 0xF0) == 0xB0) {
        sim.page = b & 0x0F;
    } else if ((b & 0xF0) == 0x00) {
        sim.column = (sim.column & 0xF0) | (b & 0x0F);
    } else if ((b & 0xF0) == 0x10) {
        sim.column = (sim.column & 0x0F) | ((b & 0x0F) << 4);
    }
}

/* Every message on the bus: counted, and for the model answered. */
static void twi_watch(struct avr_irq_t *irq, uint32_t value, void *param) {
    avr_twi_msg_irq_t v;
    (void)irq;
    (void)param;
    v.u.v = value;
    /* simavr's master sends the address with the start condition. */
    if (v.u.twi.msg & TWI_COND_START) {
        if (sim.frame_transactions++ == 0) sim.send_start = sim.avr->cycle;
        ++sim.transactions_rest;
        ++sim.bus_bytes;
        sim.selected = (v.u.twi.addr >> 1) == PANEL_ADDRESS && !(v.u.twi.addr & 1);
        sim.index = 0;
        if (sim.selected && sim.sh1106)
            avr_raise_irq(sim.twi_input, avr_twi_irq_msg(TWI_COND_ACK, v.u.twi.addr, 1));
    }
    if (v.u.twi.msg & TWI_COND_STOP) sim.selected = 0;
    if (sim.selected && (v.u.twi.msg & TWI_COND_WRITE)) {
        ++sim.bus_bytes;
        if (sim.sh1106) {
            avr_raise_irq(sim.twi_input, avr_twi_irq_msg(TWI_COND_ACK, v.u.twi.addr, 1));
            sh1106_byte(v.u.twi.data);
        }
    }
}

/* Every byte the SPI sends, counted while the panel is selected; a
 * transaction is a chip select. */
static void spi_watch(struct avr_irq_t *irq, uint32_t value, void *param) {
    (void)irq;
    (void)value;
    (void)param;
    if (!sim.ssd1306.cs_pin) ++sim.bus_bytes;
}

static void chip_select_watch(struct avr_irq_t *irq, uint32_t value, void *param) {
    (void)irq;
    (void)param;
    if (!value) ++sim.transactions_rest;
}

static uint8_t shown(long page, long column) {
    if (sim.qmk) return sim.avr->data[sim.buffer_address + page * sim.width + column];
    return sim.sh1106 ? sim.ram[page][column + SH1106_OFFSET] : sim.ssd1306.vram[page][column];
}

/* Whether the panel shows the frame of the file at index. */
static long wrong_bytes(long index) {
    const uint8_t *expected = sim.frames + (index % sim.frame_count) * sim.frame_bytes;
    long p, c, wrong = 0;
    for (p = 0; p < sim.pages; ++p)
        for (c = 0; c < sim.width; ++c)
            if (shown(p, c) != expected[p * sim.width + c]) ++wrong;
    return wrong;
}

/* Every sample whose time has come, up to the last frame the run checks. */
static void sample_due(void) {
    const double cycles_a_frame = (double)sim.avr->frequency / sim.fps;
    while (sim.samples + 1 < sim.to_check &&
           (double)(sim.avr->cycle - sim.start) >= ((double)sim.samples + 0.75) * cycles_a_frame) {
        if (wrong_bytes(sim.samples)) {
            if (sim.sample_misses < 5)
                fprintf(stderr, "at %.4f s: frame %ld is not on the panel%s\n",
                        ((double)sim.samples + 0.75) / sim.fps, sim.samples,
                        !wrong_bytes(sim.samples + 1)                        ? " but the one after"
                        : sim.samples > 0 && !wrong_bytes(sim.samples - 1) ? " but the one before"
                                                                           : "");
            ++sim.sample_misses;
        }
        ++sim.samples;
    }
}

static void mark(struct avr_t *avr, avr_io_addr_t addr, uint8_t v, void *param) {
    (void)addr;
    (void)param;

    if (v == 1) sim.decode_start = avr->cycle;
    if (v == 2) {
        const avr_cycle_count_t c = avr->cycle - sim.decode_start;
        sim.decode_cycles_sum += c;
        ++sim.decodes;
        if (c > sim.decode_cycles_max) sim.decode_cycles_max = c;
        sim.last_decode = c;
        if (sim.decodes == 1) sim.first_decode = c;
        sim.frame_transactions = 0;
        if (sim.fps > 0 && sim.checked > 0 && sim.checked < sim.to_check) {
            const double slot = (double)c + (sim.checked == 1 ? 0 : sim.sent_cycles);
            const double frame = (double)avr->frequency / sim.fps;
            ++sim.slots;
            if (slot > sim.slot_worst) sim.slot_worst = slot;
            if (slot > frame) {
                if (sim.slots_over < 5)
                    fprintf(stderr, "frame %ld: decoded in %llu cycles after %.0f on the bus, "
                            "%.0f %% of a frame\n", sim.checked, (unsigned long long)c,
                            sim.sent_cycles, 100.0 * slot / frame);
                ++sim.slots_over;
            }
        }
    }
    if (v != 3) return;
    if (avr->cycle - sim.decode_start > sim.show_cycles_max)
        sim.show_cycles_max = avr->cycle - sim.decode_start;
    {
        /* The clip loops: frame k of the run is frame k mod count of the file. */
        const long wrong = wrong_bytes(sim.checked);
        if (wrong) {
            ++sim.failures;
            fprintf(stderr, "frame %ld: %ld bytes differ from the .bin\n", sim.checked, wrong);
        }
        if (sim.trace)
            fprintf(sim.trace, "%ld %llu %llu %ld %ld\n", sim.checked,
                    (unsigned long long)sim.last_decode,
                    sim.frame_transactions ? (unsigned long long)(avr->cycle - sim.send_start) : 0ull,
                    sim.bus_bytes, sim.frame_transactions);
        /* The first frame goes whole; the rest show what spans cost. */
        if (sim.checked == 0)
            sim.bus_bytes_first = sim.bus_bytes;
        else
            sim.bus_bytes_rest += sim.bus_bytes;
        if (sim.checked == 0) sim.transactions_rest = 0;
        sim.sent_cycles = bus_cycles(sim.bus_bytes, sim.frame_transactions);
        sim.bus_bytes = 0;
        if (++sim.checked == sim.to_check) sim.done = 1;
        /* The clip's time starts with its first frame on the panel. */
        if (!sim.started) {
            sim.started = 1;
            sim.start = avr->cycle;
        }
    }
}

int main(int argc, char **argv) {
    elf_firmware_t firmware;
    FILE *f;
    long size;
    uint8_t *frames;
    if (argc != 7 && argc != 8) {
        fprintf(stderr,
                "usage: %s FIRMWARE.elf FRAMES.bin ssd1306|ssd1306-spi|sh1106|qmk@ADDR WIDTH HEIGHT "
                "FRAMES "
                "[FPS]\n",
                argv[0]);
        return 2;
    }
    memset(&firmware, 0, sizeof firmware);
    if (elf_read_firmware(argv[1], &firmware) != 0) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    f = fopen(argv[2], "rb");
    if (!f || fseek(f, 0, SEEK_END) != 0 || (size = ftell(f)) <= 0) return 2;
    frames = malloc((size_t)size);
    rewind(f);
    if (!frames || fread(frames, 1, (size_t)size, f) != (size_t)size) return 2;
    fclose(f);
    sim.frames = frames;
    sim.sh1106 = strcmp(argv[3], "sh1106") == 0;
    sim.spi = strcmp(argv[3], "ssd1306-spi") == 0;
    if (strncmp(argv[3], "qmk@", 4) == 0) {
        char *end;
        sim.qmk = 1;
        sim.buffer_address = strtoul(argv[3] + 4, &end, 16);
        if (*end != '\0' || end == argv[3] + 4) {
            fprintf(stderr, "no buffer address in %s\n", argv[3]);
            return 2;
        }
    } else if (!sim.sh1106 && !sim.spi && strcmp(argv[3], "ssd1306") != 0) {
        fprintf(stderr, "unknown panel %s\n", argv[3]);
        return 2;
    }
    sim.width = atol(argv[4]);
    sim.pages = atol(argv[5]) / 8;
    sim.frame_bytes = sim.width * sim.pages;
    sim.frame_count = size / sim.frame_bytes;
    sim.to_check = atol(argv[6]);
    sim.fps = argc == 8 ? atof(argv[7]) : 0;
    if (getenv("SIM_PANEL_TRACE") && !(sim.trace = fopen(getenv("SIM_PANEL_TRACE"), "w"))) return 2;

    /* Another board's chip, by its simavr name, where the ELF is built for one. */
    sim.avr = avr_make_mcu_by_name(getenv("SIM_PANEL_MCU")   ? getenv("SIM_PANEL_MCU")
                                   : sim.qmk                 ? "atmega32u4"
                                                             : "atmega328p");
    if (!sim.avr) return 2;
    avr_init(sim.avr);
    avr_load_firmware(sim.avr, &firmware);
    sim.avr->frequency = 16000000;
    if (sim.qmk && sim.buffer_address + sim.frame_bytes > sim.avr->ramend + 1ul) {
        fprintf(stderr, "the buffer at 0x%lx runs past the RAM\n", sim.buffer_address);
        return 2;
    }
    sim.twi_input = avr_io_getirq(sim.avr, AVR_IOCTL_TWI_GETIRQ(0), TWI_IRQ_INPUT);
    if (sim.qmk) {
        /* The keyboard's own driver sends the buffer: nothing on a bus. */
    } else if (sim.spi) {
        ssd1306_wiring_t wiring = {{'B', 2}, {'B', 1}, {'B', 0}};
        ssd1306_init(sim.avr, &sim.ssd1306, 128, (int)sim.pages * 8);
        ssd1306_connect(&sim.ssd1306, &wiring);
        avr_irq_register_notify(avr_io_getirq(sim.avr, AVR_IOCTL_SPI_GETIRQ(0), SPI_IRQ_OUTPUT),
                                spi_watch, NULL);
        avr_irq_register_notify(avr_io_getirq(sim.avr, AVR_IOCTL_IOPORT_GETIRQ('B'), 2),
                                chip_select_watch, NULL);
    } else {
        if (!sim.sh1106) {
            /* The part wants a reset line even on TWI: a pin the sketch leaves alone. */
            ssd1306_wiring_t wiring = {{'D', 5}, {'D', 6}, {'D', 7}};
            ssd1306_init(sim.avr, &sim.ssd1306, 128, (int)sim.pages * 8);
            ssd1306_connect_twi(&sim.ssd1306, &wiring);
        }
        avr_irq_register_notify(avr_io_getirq(sim.avr, AVR_IOCTL_TWI_GETIRQ(0), TWI_IRQ_OUTPUT),
                                twi_watch, NULL);
    }
    avr_register_io_write(sim.avr, GPIOR0_ADDRESS, mark, NULL);

    while (!sim.done && sim.avr->cycle < MAX_CYCLES) {
        const int state = avr_run(sim.avr);
        if (state == cpu_Done || state == cpu_Crashed) break;
        if (sim.fps > 0 && sim.started) sample_due();
    }
    if (!sim.done) {
        fprintf(stderr, "the sketch showed %ld of %ld frames\n", sim.checked, sim.to_check);
        return 1;
    }
    if (sim.qmk) {
        /* A keyboard's loop waits this long for its keys while a frame goes in. */
        printf("frames %ld, wrong %ld; decode cycles mean %.0f, max %llu; into the buffer at "
               "most %llu cycles, %.2f ms at 16 MHz\n",
               sim.checked, sim.failures, (double)sim.decode_cycles_sum / (double)sim.decodes,
               (unsigned long long)sim.decode_cycles_max, (unsigned long long)sim.show_cycles_max,
               (double)sim.show_cycles_max / 16000.0);
    } else {
        /* simavr's TWI takes no bus time: at 400 kHz a byte is 9 clocks (8
         * bits and the acknowledge), a transaction adds its start and stop.
         * SPI at the sketch's 8 MHz: 8 clocks a byte. */
        const double bytes = (double)sim.bus_bytes_rest / (double)(sim.checked - 1);
        const double transactions = (double)sim.transactions_rest / (double)(sim.checked - 1);
        printf("frames %ld, wrong %ld; decode cycles mean %.0f, max %llu; bus bytes a frame %.1f "
               "in %.1f transactions (first frame %ld): %.1f frames/s at %s\n",
               sim.checked, sim.failures, (double)sim.decode_cycles_sum / (double)sim.decodes,
               (unsigned long long)sim.decode_cycles_max, bytes, transactions,
               sim.bus_bytes_first,
               sim.spi ? 8000000.0 / (bytes * 8) : 400000.0 / (bytes * 9 + transactions * 2),
               sim.spi ? "8 MHz SPI" : "400 kHz");
    }
    if (sim.fps > 0)
        printf("timing at %g fps: %ld samples three quarters into a frame's time, %ld showed "
               "another frame\n",
               sim.fps, sim.samples, sim.sample_misses);
    if (sim.fps > 0)
        printf("slots at %g fps: %ld, %ld overran; the fullest decode + bus %.0f %% of a frame\n",
               sim.fps, sim.slots, sim.slots_over,
               100.0 * sim.slot_worst * sim.fps / (double)sim.avr->frequency);
    return sim.failures == 0 && sim.sample_misses == 0 && sim.slots_over == 0 ? 0 : 1;
}
