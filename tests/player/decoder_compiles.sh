#!/usr/bin/env bash
# glyphex_stream.h compiles cleanly as C99 (pedantic, warnings as errors), as
# C++11, and for an ATmega328P with avr-gcc -Os reading from flash; prints
# what it takes in flash: a program that decodes a stream in flash, less the
# same program without the decoder.
#   decoder_compiles.sh ENCODE_DIR WORK_DIR
set -euo pipefail
encode=$1 work=$2
mkdir -p "$work"
cd "$work"
cat >client.c <<'C'
#ifdef __AVR__
#include <avr/pgmspace.h>
#define GLYPHEX_STREAM_READ(p) pgm_read_byte(p)
#else
#define PROGMEM
#endif
#include "glyphex_stream.h"
static const uint8_t data[32] PROGMEM = {'G', 'X', 'S', 'T', 2};
static uint8_t frame[16];
volatile uint16_t sink;
int main(void) {
    glyphex_stream s;
    uint16_t first, last;
#ifndef WITHOUT_DECODER
    if (glyphex_stream_open(&s, data, sizeof data) != 0) return 1;
    while (glyphex_stream_next(&s, frame) == 1)
        if (glyphex_stream_changed(&s, &first, &last)) sink = frame[first] + last;
    glyphex_stream_rewind(&s);
    sink = glyphex_stream_width(&s) + glyphex_stream_height(&s) + glyphex_stream_frame_ms(&s) +
           glyphex_stream_frame_count(&s) + glyphex_stream_duration_ms(&s) +
           (uint16_t)glyphex_stream_duration_us(&s);
#else
    (void)s;
    (void)first;
    (void)last;
    sink = data[0] + frame[0];
#endif
    return 0;
}
C
gcc -std=c99 -Wall -Wextra -pedantic -Werror -I"$encode" -c client.c -o c99.o
g++ -std=c++11 -x c++ -Wall -Wextra -pedantic -Werror -I"$encode" -c client.c -o cxx11.o
flags=(-mmcu=atmega328p -Os -std=c99 -Wall -Wextra -pedantic -Werror -I"$encode")
avr-gcc "${flags[@]}" client.c -o with.elf
avr-gcc "${flags[@]}" -DWITHOUT_DECODER client.c -o without.elf
text() { avr-size "$1" | awk 'NR == 2 { print $1 + $2 }'; }
echo "glyphex_stream.h: clean as C99, C++11 and for the ATmega328P;" \
    "$(($(text with.elf) - $(text without.elf))) bytes of flash with avr-gcc -Os"
