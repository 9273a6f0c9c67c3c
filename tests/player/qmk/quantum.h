/* A stand-in for the part of QMK that the Glyphex module uses, declared as
 * QMK's OLED driver documentation gives it (QMK's own source is not installed
 * here): the rotation flags, the buffer's size for the default 128x32 panel,
 * the user hooks, raw writes into the driver's buffer and the millisecond
 * timer. qmk_host.c and qmk_avr.c implement them; the module compiles against
 * nothing more. */
#ifndef GLYPHEX_TEST_QMK_QUANTUM_H
#define GLYPHEX_TEST_QMK_QUANTUM_H

#include <stdbool.h>
#include <stdint.h>

#if defined(__AVR__)
#include <avr/io.h>
#include <avr/pgmspace.h>
#else
#define PROGMEM
#endif

typedef enum {
    OLED_ROTATION_0 = 0,
    OLED_ROTATION_90 = 1,
    OLED_ROTATION_180 = 2,
    OLED_ROTATION_270 = 3, /* OLED_ROTATION_90 | OLED_ROTATION_180 */
} oled_rotation_t;

#ifndef OLED_DISPLAY_WIDTH
#define OLED_DISPLAY_WIDTH 128
#endif
#ifndef OLED_DISPLAY_HEIGHT
#define OLED_DISPLAY_HEIGHT 32
#endif
#ifndef OLED_MATRIX_SIZE
#define OLED_MATRIX_SIZE (OLED_DISPLAY_HEIGHT / 8 * OLED_DISPLAY_WIDTH)
#endif

oled_rotation_t oled_init_user(oled_rotation_t rotation);
bool oled_task_user(void);
void oled_write_raw_byte(const char data, uint16_t index);
uint32_t timer_read32(void);

#endif
