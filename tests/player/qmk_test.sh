#!/usr/bin/env bash
# The QMK module against a stand-in of QMK's OLED driver (qmk/quantum.h,
# declared from the driver's documentation): landscape and portrait, a
# key-only and a delta-heavy stream, at 10 fps and at 30, whose frames last
# no whole number of milliseconds.
#  - On the host (qmk_host.c): the driver's 512-byte buffer, written only
#    through oled_write_raw_byte, must hold every frame of the raw .bin
#    three quarters into its time, twice round the clip, with the timer
#    wrapping on the way.
#  - On an emulated ATmega32U4 (qmk_avr.c in sim_panel): the buffer after
#    every frame, and the decoder's cycles; the flash and RAM the module
#    takes beside its stream.
#   qmk_test.sh GLYPHEX_CLI DEMO_CLIP SIM_PANEL SOURCE_DIR WORK_DIR
set -euo pipefail
cli=$1 demo=$2 sim=$3 src=$4 work=$5
for tool in cc avr-gcc avr-size avr-nm; do
    command -v "$tool" >/dev/null || { echo "qmk test: no $tool (scripts/setup.sh installs it)"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
cd "$work"
failed=0

check() {
    local name=$1 layout=$2 fps=$3
    shift 3
    local size=128x32 width=128 height=32
    [ "$layout" = portrait ] && size=32x128 width=32 height=128
    local clip=clip$fps.avi
    [ -e "$clip" ] || "$demo" "$clip" 160 80 "$fps" 2 >/dev/null
    local settings=(--preset ssd1306-128x32 --rate "$fps" --algorithm threshold)
    "$cli" convert "$clip" "${settings[@]}" --size "$size" -q -o "$name.bin"
    "$cli" convert "$clip" "${settings[@]}" --player "$name" --player-kind qmk \
        --player-layout "$layout" "$@"
    local frames=$(($(stat -c %s "$name.bin") / 512))
    local flags=(-std=c99 -Wall -Wextra -Werror -pedantic -I"$src/qmk" -I"$name")

    cc "${flags[@]}" -o "$name-host" "$src/qmk_host.c" "$name/glyphex_anim.c"
    echo -n "$name on the host: "
    "./$name-host" "$name.bin" "$fps" "$layout" || failed=1

    # A step of the timer a call at least as long as any frame: every call a frame.
    local step=$(((1000 + fps - 1) / fps))
    avr-gcc "${flags[@]}" -mmcu=atmega32u4 -DF_CPU=16000000UL -Os -DGLYPHEX_TEST_STEP_MS="$step" \
        "-DGLYPHEX_PLAYER_MARK(step)=(GPIOR0=(step))" -o "$name.elf" "$src/qmk_avr.c" \
        "$name/glyphex_anim.c"
    local stream_bytes buffer
    stream_bytes=$(sed -nE 's/^#define [A-Z0-9_]+_SIZE ([0-9]+).*/\1/p' "$name"/*.h | head -n 1)
    buffer=$(avr-nm "$name.elf" | awk '$3 == "oled_buffer" { print $1 }')
    echo "$name on an ATmega32U4: $(avr-size "$name.elf" | awk -v s="$stream_bytes" 'NR == 2 {
        printf "module and decoder %d bytes of flash beside the %d of the stream, RAM %d bytes", \
            $1 + $2 - s, s, $2 + $3 }')"
    # Once round the clip and its first frame again, after the rewind.
    "$sim" "$name.elf" "$name.bin" "qmk@${buffer: -4}" "$width" "$height" $((frames + 1)) 2>&1 |
        grep -v '^Loaded' || failed=1
}

check keys landscape 10 --key-every 1
check deltas landscape 10
check portrait_keys portrait 10 --key-every 1
check portrait_deltas portrait 10
check deltas30 landscape 30
check portrait30 portrait 30
exit $failed
