/* The Glyphex QMK module's firmware for an emulated ATmega32U4: the driver's
 * buffer in RAM (oled_buffer, which sim_qmk reads), written through
 * oled_write_raw_byte, and a timer that moves on GLYPHEX_TEST_STEP_MS a call,
 * at least a frame's time, so every call of oled_task_user draws the next
 * frame. */
#include "quantum.h"

uint8_t oled_buffer[OLED_MATRIX_SIZE];
static volatile uint32_t now_ms;

void oled_write_raw_byte(const char data, uint16_t index) {
    if (index < OLED_MATRIX_SIZE) oled_buffer[index] = (uint8_t)data;
}

uint32_t timer_read32(void) { return now_ms; }

int main(void) {
    for (;;) {
        now_ms += GLYPHEX_TEST_STEP_MS;
        oled_task_user();
    }
}
