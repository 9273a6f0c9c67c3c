#!/usr/bin/env bash
# Writes encode/taken_c_names.inc: the names a generated array, its constants
# or its guard must not take, because the C library's <stdint.h>, <stddef.h>,
# <limits.h> and <string.h>, or the Arduino AVR core with Wire and SPI, declare or
# define them at file scope. Read from the installed headers:
#   - every macro they define (gcc -E -dM), the compiler's own included;
#   - every struct, class, union and enum tag;
#   - of every other identifier in their preprocessed text, those that the
#     compiler refuses as the name of a file-scope array after including
#     them (so parameter and member names, which a name may share, are left);
#   - every C symbol the core's, Wire's and SPI's objects define for the linker
#     (timer0_millis, twi_init, ...), which an array of a .c would meet.
# Names beginning with _ or holding __ are left out: the names rule refuses
# them all. Run it again after the compilers or the core change;
# tests/player/taken_names_current.sh checks the list is current.
#   taken_c_names.sh [OUT]   (default: encode/taken_c_names.inc beside this)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/encode/taken_c_names.inc}
arduino=${ARDUINO:-/usr/share/arduino/hardware/arduino/avr}
for tool in gcc g++ avr-gcc avr-g++ avr-nm; do
    command -v "$tool" >/dev/null || { echo "taken_c_names: no $tool (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -f "$arduino/cores/arduino/Arduino.h" ] || { echo "taken_c_names: no Arduino core at $arduino" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

std_headers='#include <stdint.h>
#include <stddef.h>
#include <limits.h>
#include <string.h>'
arduino_headers="$std_headers
#include <avr/pgmspace.h>
#include <Arduino.h>
#include <Wire.h>
#include <SPI.h>"

# One compiler and its flags per line: the host's C and C++ in strict and GNU
# modes, and the core for an Uno, a Mega and a Leonardo as the IDE builds them.
core() {  # mcu variant board [more flags]
    echo "-mmcu=$1 -Os -DF_CPU=16000000L -DARDUINO=10807 -DARDUINO_$3 -DARDUINO_ARCH_AVR" \
        "-I$arduino/cores/arduino -I$arduino/variants/$2 -I$arduino/libraries/Wire/src" \
        "-I$arduino/libraries/SPI/src ${*:4}"
}
configs=(
    "gcc|-std=c99|c|std"
    "gcc|-std=gnu17|c|std"
    "g++|-std=c++17|c++|std"
    "g++|-std=gnu++17|c++|std"
    "avr-gcc|-std=gnu11 -mmcu=atmega328p -Os|c|std"
    "avr-g++|-std=gnu++11 $(core atmega328p standard AVR_UNO)|c++|arduino"
    "avr-g++|-std=gnu++11 $(core atmega2560 mega AVR_MEGA2560)|c++|arduino"
    "avr-g++|-std=gnu++11 $(core atmega32u4 leonardo AVR_LEONARDO '-DUSB_VID=0x2341 -DUSB_PID=0x8036')|c++|arduino"
)

identifiers() { grep -oE '[A-Za-z_][A-Za-z0-9_]*' | grep -vE '^_|__' || true; }

n=0
for config in "${configs[@]}"; do
    IFS='|' read -r cc flags lang headers <<<"$config"
    n=$((n + 1))
    src=$work/probe$n.$([ "$lang" = c ] && echo c || echo cpp)
    if [ "$headers" = std ]; then printf '%s\n' "$std_headers" >"$src"; else printf '%s\n' "$arduino_headers" >"$src"; fi
    # shellcheck disable=SC2086
    $cc $flags -E -dM "$src" | sed -nE 's/^#define ([A-Za-z_][A-Za-z0-9_]*).*/\1/p' |
        identifiers >"$work/taken$n"
    # shellcheck disable=SC2086
    $cc $flags -E -P "$src" >"$work/pre$n"
    { grep -oE '\b(struct|class|union|enum)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*' "$work/pre$n" || true; } |
        awk '{ print $2 }' | identifiers >>"$work/taken$n"
    # Numbers are not names: drop them (and any suffixes) before looking.
    sed -E 's/\b[0-9][A-Za-z0-9_.]*//g' "$work/pre$n" | identifiers | sort -u |
        comm -23 - <(sort -u "$work/taken$n") >"$work/candidates$n"
    probe=$work/declare$n.${src##*.}
    head=$(wc -l <"$src")
    { cat "$src"; awk '{ print "static const unsigned char " $0 "[1] = {0};" }' "$work/candidates$n"; } >"$probe"
    # shellcheck disable=SC2086
    { $cc $flags -fsyntax-only -fmax-errors=0 -w "$probe" 2>&1 || true; } |
        sed -nE "s|^$probe:([0-9]+):[0-9]+: error:.*|\1|p" | sort -un |
        awk -v head="$head" 'NR == FNR { name[FNR + head] = $0; next } ($1 in name) { print name[$1] }' \
            "$work/candidates$n" - >>"$work/taken$n"
done

# The core's own definitions, compiled as the IDE compiles them.
for board in "atmega328p standard AVR_UNO" "atmega2560 mega AVR_MEGA2560" \
    "atmega32u4 leonardo AVR_LEONARDO -DUSB_VID=0x2341 -DUSB_PID=0x8036"; do
    # shellcheck disable=SC2086
    flags=$(core $board)
    objects=$work/objects-${board%% *}
    mkdir -p "$objects"
    for source in "$arduino"/cores/arduino/*.c "$arduino"/cores/arduino/*.cpp \
        "$arduino"/libraries/Wire/src/Wire.cpp "$arduino"/libraries/Wire/src/utility/twi.c \
        "$arduino"/libraries/SPI/src/SPI.cpp; do
        case $source in
            *.c) echo "avr-gcc -std=gnu11 -w $flags -c $source -o $objects/$(basename "$source").o" ;;
            *) echo "avr-g++ -std=gnu++11 -w -fno-exceptions -fno-threadsafe-statics -DDECIMAL_DIG=17 $flags -c $source -o $objects/$(basename "$source").o" ;;
        esac
    done | xargs -P 4 -I{} sh -c '{}'
    # C names only: C++'s are mangled (_Z...) and meet no array.
    avr-nm --defined-only -g "$objects"/*.o | awk 'NF == 3 { print $3 }' | identifiers \
        >>"$work/taken-${board%% *}"
done

{
    echo "// Generated by scripts/taken_c_names.sh from the C library's headers and the"
    echo "// Arduino AVR core with Wire and SPI: names taken at file scope. Do not edit."
    cat "$work"/taken* | LC_ALL=C sort -u | awk '{ print "\"" $0 "\"," }'
} >"$out.tmp"
mv "$out.tmp" "$out"
