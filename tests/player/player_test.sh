#!/usr/bin/env bash
# The player sketch on emulated hardware: a short clip converted with
# --player, built for an ATmega328P at 16 MHz with the Arduino core and Wire,
# run in simavr with a panel on its TWI bus; after every frame the panel's RAM
# must equal that frame of the raw .bin of the same settings. A key-only and a
# delta-heavy stream on simavr's SSD1306, and the SH1106 player on a model of
# its 132-column RAM. Each sketch is built twice: sending only the bytes a
# frame changed, and every frame whole, for the bus figures. Then the clock:
# clips at 30 and 15 fps, whose frames last no whole number of milliseconds,
# with the panel looked at three quarters into every frame's time and no
# frame's decoding and bus time over a frame's (30 fps in stream version 2,
# and in version 3 cut to the Uno's decode budget; 15 in version 3).
#   player_test.sh GLYPHEX_CLI DEMO_CLIP SIM_PANEL SKETCH_MK WORK_DIR
set -euo pipefail
cli=$1 demo=$2 sim=$3 mk=$4 work=$5
for tool in avr-gcc avr-g++ avr-size make; do
    command -v "$tool" >/dev/null || { echo "player test: no $tool (scripts/setup.sh installs it)"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$demo" clip.avi 160 80 10 2 >/dev/null  # 2 s at 10 fps: 20 frames
settings=(--rate 10 --algorithm threshold)

play() {
    local name=$1 preset=$2 panel=$3
    shift 3
    "$cli" convert clip.avi --preset "$preset" "${settings[@]}" -q -o "$name.bin"
    "$cli" convert clip.avi --preset "$preset" "${settings[@]}" --player "$name" "$@"
    local frames=$(($(stat -c %s "$name.bin") / 1024))
    for send in spans whole; do
        local marks="-D'GLYPHEX_PLAYER_MARK(step)=(GPIOR0=(step))'"
        [ "$send" = whole ] && marks="$marks -DGLYPHEX_PLAYER_WHOLE_FRAMES"
        make -s -f "$mk" SKETCH="$work/$name" ELF="$work/$name-$send.elf" CORE="$work/core" \
            MARKS="$marks"
        echo "$name ($panel, $send): $(avr-size "$name-$send.elf" | awk 'NR == 2 {
            printf "flash %d bytes, RAM %d bytes", $1 + $2, $2 + $3 }')"
        # Once round the clip and its first frame again, after the rewind.
        "$sim" "$name-$send.elf" "$name.bin" "$panel" 128 64 $((frames + 1)) 2>&1 |
            grep -v -e '^Loaded' -e '^SSD1306: [0-9]*uS is' -e 'not implemented command'
    done
}

play keys ssd1306-128x64 ssd1306 --key-every 1
play deltas ssd1306-128x64 ssd1306
play sh1106 sh1106-128x64 sh1106

# The decoder's portable walk on the same chip gives the same frames as the
# walk shaped for it.
make -s -f "$mk" SKETCH="$work/deltas" ELF="$work/deltas-portable.elf" CORE="$work/core" \
    MARKS="-D'GLYPHEX_PLAYER_MARK(step)=(GPIOR0=(step))' -DGLYPHEX_STREAM_PORTABLE"
echo "deltas (ssd1306, portable walk):"
"$sim" deltas-portable.elf deltas.bin ssd1306 128 64 21 2>&1 |
    grep -v -e '^Loaded' -e '^SSD1306: [0-9]*uS is' -e 'not implemented command'

# 150 frames: a clock that loses or gains a third of a millisecond a frame
# is half a frame off well before the end.
timed() {
    local name=$1 fps=$2 seconds=$3
    shift 3
    "$demo" "clip$fps.avi" 160 80 "$fps" "$seconds" >/dev/null
    local timing=(--rate "$fps" --algorithm threshold --preset ssd1306-128x64 "$@")
    "$cli" convert "clip$fps.avi" "${timing[@]}" -q -o "$name.bin"
    "$cli" convert "clip$fps.avi" "${timing[@]}" --player "$name"
    make -s -f "$mk" SKETCH="$work/$name" ELF="$work/$name.elf" CORE="$work/core" \
        MARKS="-D'GLYPHEX_PLAYER_MARK(step)=(GPIOR0=(step))'"
    local frames=$(($(stat -c %s "$name.bin") / 1024))
    echo "$name: $frames frames at $fps fps, stream $(sed -nE 's/^#define [A-Z0-9_]+_SIZE ([0-9]+)u$/\1/p' "$name/frames.h") bytes"
    "$sim" "$name.elf" "$name.bin" ssd1306 128 64 "$frames" "$fps" 2>&1 |
        grep -v -e '^Loaded' -e '^SSD1306: [0-9]*uS is' -e 'not implemented command'
}

# Version 3 decodes this clip in about 14 ms a frame on an Uno (20 at worst),
# which beside the bus is more than a frame at 30 fps: the player's stream is
# cut to the Uno's decode budget (its default), and with no budget it
# overruns. The byte tokens of version 2 keep 30 fps uncut; version 3 keeps 15.
timed timed30 30 5
"$cli" convert clip30.avi --rate 30 --algorithm threshold --preset ssd1306-128x64 \
    --player timed30free --decode-budget 0
make -s -f "$mk" SKETCH="$work/timed30free" ELF="$work/timed30free.elf" CORE="$work/core" \
    MARKS="-D'GLYPHEX_PLAYER_MARK(step)=(GPIOR0=(step))'"
if "$sim" timed30free.elf timed30.bin ssd1306 128 64 150 30 >/dev/null 2>&1; then
    echo "timed30free: no decode budget, and yet no frame overran"
    exit 1
fi
echo "timed30free: $(sed -nE 's/^#define [A-Z0-9_]+_SIZE ([0-9]+)u$/\1/p' timed30free/frames.h) bytes with no budget, and frames overran"
timed timed30v2 30 5 --stream-version 2
timed timed15 15 10
