#!/usr/bin/env bash
# Every name glyphex-cli accepts gives C that compiles: hostile names (the C
# library's, the Arduino core's and Wire's, the decoder's, the sketch's,
# keywords, reserved spellings, names whose constants clash) through every C
# form (.c, .h, a stem, --compress, LVGL 8 and 9, --player and its folder,
# over I2C and SPI, and the QMK module)
# are either refused (exit 2, a reason on stderr, nothing written) or
# compiled by gcc -std=c99 -pedantic, g++ -std=c++17 -pedantic and avr-g++
# after Arduino.h and before Wire.h (a .c also by avr-gcc as C, linked with
# the core for an Uno); a player's sketch is built whole, as the IDE would.
#   names_compile.sh GLYPHEX_CLI DEMO_CLIP SKETCH_MK LVGL_STUB_DIR WORK_DIR
set -euo pipefail
cli=$1 demo=$2 mk=$3 stub=$4 work=$5
qmk=$(cd "$(dirname "$0")" && pwd)/qmk  # the stand-in of QMK's headers
for tool in gcc g++ avr-gcc avr-g++ make; do
    command -v "$tool" >/dev/null || { echo "names test: no $tool (scripts/setup.sh installs it)"; exit 1; }
done
arduino=/usr/share/arduino/hardware/arduino/avr
rm -rf "$work"
mkdir -p "$work/runs"
cd "$work"
"$demo" clip.avi 32 16 10 0.2 >/dev/null  # two frames
make -s -f "$mk" CORE="$work/core" "$work/core/core.a"

names=(int8_t uint16_t SIZE_MAX INT16_MIN size_t memcpy strlen CHAR_BIT NULL PROGMEM
    stream frame setup loop millis Wire HIGH PI LED_BUILTIN A0 Serial String TwoWire PORTB
    SREG OUTPUT byte word boolean min max abs bit sq F B1 BUFFER_LENGTH twi_init timer0_millis
    linux unix kWidth kInit frameStart wholeFrame sendSpan sendCommands glyphex glyphex_stream
    GLYPHEX_STREAM_H GLYPHEX_STREAM_END main class new bool true typeof _x clip_ a__b int8 uint8
    INT8 size lv_img lv_obj clip Walk_01 frames data x SPI SPISettings kChipSelect kDataCommand
    kReset shownFor clockStarted oled_write_raw_byte timer_read32 glyphex_anim_render)
stems=("${names[@]}" walk-01 "my clip" 2d .. lv_logo glyphex_stream uint8_t_frames)
folders=(clip walk-01 9lives Serial "my clip" -x _x .)

# One job a case: the arguments after the clip, where its output goes.
n=0
job() {  # form output-or-folder args...; $in: the folder to run in, under the case's
    n=$((n + 1))
    local dir=runs/$n form=$1 out=$2
    shift 2
    mkdir -p "$dir"
    printf '%s\n' "$form" >"$dir/form"
    printf '%s\n' "$out" >"$dir/out"
    {
        printf 'cd %q\n' "$work/$dir${in:+/$in}"
        printf '%q ' "$cli" convert "$work/clip.avi" -q --rate 10 "$@"
        printf '>%q 2>%q; echo $? >%q\n' "$work/$dir/stdout" "$work/$dir/stderr" "$work/$dir/status"
    } >"$dir/run.sh"
}
for name in "${names[@]}"; do
    job c out.c --size 16x8 -o out.c --name "$name"
    job h out.h --size 16x8 -o out.h --name "$name"
    job stream out.h --size 16x8 -o out.h --compress --name "$name"
    job lvgl out.h --size 16x8 -o out.h --preset lvgl-i1 --name "$name"
    job lvgl out.c --size 16x8 -o out.c --preset lvgl-i1 --lvgl 8 --name "$name"
    job player sketch --preset ssd1306-128x64 --player sketch --name "$name"
    job player sketch --preset ssd1306-128x64 --player sketch --player-bus spi --name "$name"
    job qmk qmk --preset ssd1306-128x32 --player qmk --player-kind qmk --name "$name"
done
for stem in "${stems[@]}"; do
    job h "$stem.h" --size 16x8 -o "$stem.h"
    job stream "$stem.h" --size 16x8 -o "$stem.h" --compress
    job lvgl "$stem.h" --size 16x8 -o "$stem.h" --preset lvgl-i1
done
for folder in "${folders[@]}"; do
    job player "$folder" --preset ssd1306-128x64 --player "$folder"
done
# A folder given as . or .. is the folder it names.
for folder in clip "my clip" Serial; do
    in=$folder job player "$folder" --preset ssd1306-128x64 --player .
    mkdir -p "runs/$n/$folder"
    in=$folder/inner job player "$folder" --preset ssd1306-128x64 --player ..
    mkdir -p "runs/$n/$folder/inner"
done
ls -d runs/*/ | xargs -P 5 -I{} bash {}run.sh

# What each accepted case wrote, compiled.
flags="-Wall -Wextra -pedantic -Werror -DLV_LVGL_H_INCLUDE_SIMPLE -I$stub"
avr="-mmcu=atmega328p -DF_CPU=16000000L -DARDUINO=10807 -DARDUINO_AVR_UNO -DARDUINO_ARCH_AVR -Os
    -I$arduino/cores/arduino -I$arduino/variants/standard -I$arduino/libraries/Wire/src"
compile() {  # run folder
    local dir=$1 form out status
    form=$(cat "$dir/form") out=$(cat "$dir/out") status=$(cat "$dir/status")
    if [ "$status" = 2 ]; then
        [ -s "$dir/stderr" ] || { echo "$dir: refused without a reason"; return 1; }
        if [ "$form" = player ] || [ "$form" = qmk ]; then
            if find "$dir" -name '*.ino' -o -name 'glyphex_anim.c' | grep -q .; then
                echo "$dir: refused, yet wrote"
                return 1
            fi
        elif [ -e "$dir/$out" ]; then
            echo "$dir: refused, yet wrote $out"
            return 1
        fi
        return 0
    fi
    [ "$status" = 0 ] || { echo "$dir: exit $status: $(cat "$dir/stderr")"; return 1; }
    # A QMK module: compiled as a keymap's C against the stand-in of QMK's
    # OLED driver, for the host and for a keyboard's ATmega32U4.
    if [ "$form" = qmk ]; then
        gcc -std=c99 $flags -I"$qmk" -I"$dir/qmk" -c "$dir/qmk/glyphex_anim.c" -o "$dir/anim.o" \
            >"$dir/build" 2>&1 &&
            avr-gcc -std=c99 $flags -mmcu=atmega32u4 -Os -I"$qmk" -I"$dir/qmk" \
                -c "$dir/qmk/glyphex_anim.c" -o "$dir/anim-avr.o" >>"$dir/build" 2>&1 ||
            { echo "$dir: the QMK module does not compile:"; head -20 "$dir/build"; return 1; }
        echo ok >"$dir/compiled"
        return 0
    fi
    if [ "$form" = player ]; then
        local sketch
        sketch=$(dirname "$(find "$dir" -name '*.ino' | head -1)")
        [ -n "$sketch" ] && [ "$(basename "$sketch")" != . ] || { echo "$dir: no sketch"; return 1; }
        local header
        header=$(find "$sketch" -name '*.h' ! -name glyphex_stream.h | head -1)
        out=${header#"$dir/"}
        make -s -f "$mk" SKETCH="$work/$sketch" ELF="$work/$dir/player.elf" CORE="$work/core" \
            >"$dir/build" 2>&1 || { echo "$dir: the sketch does not build:"; head -20 "$dir/build"; return 1; }
    fi
    local name prefix use twice=
    name=$(sed -nE '1s|^/\* ([A-Za-z0-9_]+): .*|\1|p' "$dir/$out")
    [ -n "$name" ] || { echo "$dir: no name in $out"; return 1; }
    prefix=$(printf '%s' "$name" | tr a-z A-Z)
    case $form in
        lvgl) use="(int)$name[0]->data_size + (int)${prefix}_WIDTH + (int)${prefix}_FRAME_COUNT" ;;
        stream | player) use="(int)sizeof $name + (int)${prefix}_SIZE + (int)${prefix}_FRAME_COUNT" ;;
        *) use="(int)sizeof $name + (int)${prefix}_WIDTH + (int)${prefix}_FRAME_COUNT" ;;
    esac
    case $out in *.h) twice=1 ;; esac
    local include
    include="#include \"$work/$dir/$out\""
    {
        echo "$include"
        [ -n "$twice" ] && echo "$include"
        echo "int glyphex_probe(void) { return $use; }"
    } >"$dir/client.c"
    {
        echo "#include <Arduino.h>"
        echo "$include"
        [ -n "$twice" ] && echo "$include"
        echo "#include <Wire.h>"
        echo "int glyphex_probe(void) { return $use; }"
        echo "void setup(void) { Wire.begin(); }"
        echo "void loop(void) { Serial.print(glyphex_probe()); }"
    } >"$dir/sketch.cpp"
    local log=$dir/compile
    # shellcheck disable=SC2086
    if ! { gcc -std=c99 $flags -c "$dir/client.c" -o "$dir/c99.o" &&
        g++ -std=c++17 -x c++ $flags -c "$dir/client.c" -o "$dir/cxx.o" &&
        avr-g++ -std=gnu++11 -fno-exceptions -fno-threadsafe-statics $avr $flags -c \
            "$dir/sketch.cpp" -o "$dir/avr.o" &&
        avr-gcc -mmcu=atmega328p -Os "$dir/avr.o" "$work/core/core.a" -o "$dir/avr.elf"; } >"$log" 2>&1; then
        echo "$dir ($form, $(tail -1 "$dir/run.sh" | sed -E 's|.*clip.avi -q --rate 10 ||; s| >/.*||')): does not compile:"
        head -20 "$log"
        return 1
    fi
    # A .c in a sketch folder is compiled as C, and its array linked beside the core's.
    if [ "${out##*.}" = c ]; then
        {
            # shellcheck disable=SC2086
            avr-gcc -std=gnu11 $avr $flags -c "$dir/$out" -o "$dir/c.o" &&
                echo "void setup(void) {} void loop(void) {}" |
                avr-gcc -std=gnu11 $avr -x c -c - -o "$dir/stub.o" &&
                avr-gcc -mmcu=atmega328p -Os "$dir/c.o" "$dir/stub.o" "$work/core/core.a" -o "$dir/c.elf"
        } >>"$log" 2>&1 || { echo "$dir: $out does not build as C for an Uno:"; head -20 "$log"; return 1; }
    fi
    echo ok >"$dir/compiled"
}
export -f compile
export work mk flags avr qmk
ls -d runs/*/ | sed 's|/$||' | xargs -P 5 -I{} bash -c 'compile {}' >failures || true

total=$(ls -d runs/*/ | wc -l)
refused=$(grep -lx 2 runs/*/status | wc -l)
compiled=$(ls runs/*/compiled 2>/dev/null | wc -l)
echo "names: $total cases, $refused refused, $compiled compiled"
if [ -s failures ]; then
    cat failures
    exit 1
fi
[ $((refused + compiled)) = "$total" ] || { echo "names: $((total - refused - compiled)) cases unaccounted for"; exit 1; }
