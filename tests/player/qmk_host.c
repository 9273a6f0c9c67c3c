/* Runs the Glyphex QMK module against a host stand-in of QMK's OLED driver:
 * the driver's buffer of OLED_MATRIX_SIZE bytes, written only through
 * oled_write_raw_byte, and a millisecond timer that wraps inside a frame.
 * oled_task_user is called every 1 to 4 ms, as a keyboard's loop would
 * between its scans, so a frame is drawn a little late and a module that
 * counted its clock from then would drift; three quarters into every
 * frame's time the buffer must hold that frame of the raw .bin, once round
 * the clip and again.
 *
 *   qmk_host FRAMES.bin FPS landscape|portrait
 *
 * Prints the bytes written a frame; exits 0 when every frame matched, no
 * write fell outside the buffer and oled_init_user turned the panel as the
 * layout asks, keeping the keyboard's own flip. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quantum.h"

static uint8_t buffer[OLED_MATRIX_SIZE];
static uint32_t now_ms;
static long writes, outside;

void oled_write_raw_byte(const char data, uint16_t index) {
    if (index >= OLED_MATRIX_SIZE) {
        ++outside;
        return;
    }
    buffer[index] = (uint8_t)data;
    ++writes;
}

uint32_t timer_read32(void) { return now_ms; }

int main(int argc, char **argv) {
    FILE *f;
    long size, frame_count, k, failures = 0;
    uint8_t *frames;
    double fps;
    int portrait;
    /* The timer wraps 1.235 s in: inside a frame at the usual rates. */
    const uint32_t start = 0xFFFFFFFFu - 1234u;
    uint32_t t, calls;
    if (argc != 4) {
        fprintf(stderr, "usage: %s FRAMES.bin FPS landscape|portrait\n", argv[0]);
        return 2;
    }
    f = fopen(argv[1], "rb");
    if (!f || fseek(f, 0, SEEK_END) != 0 || (size = ftell(f)) <= 0) return 2;
    frames = malloc((size_t)size);
    rewind(f);
    if (!frames || fread(frames, 1, (size_t)size, f) != (size_t)size) return 2;
    fclose(f);
    fps = atof(argv[2]);
    portrait = strcmp(argv[3], "portrait") == 0;
    frame_count = size / OLED_MATRIX_SIZE;

    /* Portrait turns a quarter either way the keyboard mounts the panel. */
    {
        const oled_rotation_t turn = portrait ? OLED_ROTATION_90 : OLED_ROTATION_0;
        const oled_rotation_t flipped = portrait ? OLED_ROTATION_270 : OLED_ROTATION_180;
        if (oled_init_user(OLED_ROTATION_0) != turn || oled_init_user(OLED_ROTATION_90) != turn ||
            oled_init_user(OLED_ROTATION_180) != flipped ||
            oled_init_user(OLED_ROTATION_270) != flipped) {
            fprintf(stderr, "oled_init_user does not turn the panel %s\n", argv[3]);
            ++failures;
        }
    }
    /* Something drawn before: the first frame must cover it whole. */
    memset(buffer, 0xA5, sizeof buffer);
    k = 0;
    for (t = 0, calls = 0; k < 2 * frame_count; t += 1 + (calls * 7 + calls / 3) % 4) {
        /* What the buffer held between the last call and this one. */
        while (k < 2 * frame_count && (double)t > ((double)k + 0.75) * 1000.0 / fps) {
            const uint8_t *expected = frames + (k % frame_count) * OLED_MATRIX_SIZE;
            long i, wrong = 0;
            for (i = 0; i < OLED_MATRIX_SIZE; ++i) wrong += buffer[i] != expected[i];
            if (wrong) {
                if (failures < 5)
                    fprintf(stderr, "at %.3f s: frame %ld: %ld bytes differ from the .bin\n",
                            t / 1000.0, k, wrong);
                ++failures;
            }
            ++k;
        }
        now_ms = start + t;
        oled_task_user();
        ++calls;
    }
    if (outside) {
        fprintf(stderr, "%ld writes fell outside the %d-byte buffer\n", outside, OLED_MATRIX_SIZE);
        ++failures;
    }
    printf("%s: %ld frames checked, %ld wrong; %.1f bytes written a frame through "
           "oled_write_raw_byte\n",
           argv[3], k, failures, (double)writes / (double)k);
    return failures == 0 ? 0 : 1;
}
