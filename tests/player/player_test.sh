#!/usr/bin/env bash
# The player sketch on emulated hardware: a short clip converted with
# --player, built for an ATmega328P at 16 MHz with the Arduino core and Wire
# or SPI, run in simavr with a panel on its TWI or SPI bus; after every frame
# the panel's RAM must equal that frame of the raw .bin of the same settings.
# A key-only and a delta-heavy stream on simavr's SSD1306 over I2C and over
# SPI, 128x32 panels on both buses, and the SH1106 player on a model of its
# 132-column RAM. Each sketch is built twice: sending only the bytes a
# frame changed, and every frame whole, for the bus figures. Then the clock:
# clips at 30 and 15 fps over I2C, whose frames last no whole number of
# milliseconds, and at 5 fps over SPI, with the panel looked at three quarters
# into every frame's time and no frame's decoding and bus time over a frame's
# (30 fps in stream version 2, and in version 3 cut to the Uno's decode
# budget; 15 in version 3).
#   player_test.sh GLYPHEX_CLI DEMO_CLIP SIM_PANEL SKETCH_MK WORK_DIR LIFE_CLIP
set -euo pipefail
cli=$1 demo=$2 sim=$3 mk=$4 work=$5 life=$6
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
    local height=${preset##*x}
    "$cli" convert clip.avi --preset "$preset" "${settings[@]}" -q -o "$name.bin"
    "$cli" convert clip.avi --preset "$preset" "${settings[@]}" --player "$name" "$@"
    local frames=$(($(stat -c %s "$name.bin") / (height * 16)))
    for send in spans whole; do
        local marks="-D'GLYPHEX_PLAYER_MARK(step)=(GPIOR0=(step))'"
        [ "$send" = whole ] && marks="$marks -DGLYPHEX_PLAYER_WHOLE_FRAMES"
        make -s -f "$mk" SKETCH="$work/$name" ELF="$work/$name-$send.elf" CORE="$work/core" \
            MARKS="$marks"
        echo "$name ($panel, $send): $(avr-size "$name-$send.elf" | awk 'NR == 2 {
            printf "flash %d bytes, RAM %d bytes", $1 + $2, $2 + $3 }')"
        # Once round the clip and its first frame again, after the rewind.
        "$sim" "$name-$send.elf" "$name.bin" "$panel" 128 "$height" $((frames + 1)) 2>&1 |
            grep -v -e '^Loaded' -e '^SSD1306: [0-9]*uS is' -e 'not implemented command'
    done
}

play keys ssd1306-128x64 ssd1306 --key-every 1
play deltas ssd1306-128x64 ssd1306
play sh1106 sh1106-128x64 sh1106
play spi_keys ssd1306-128x64 ssd1306-spi --player-bus spi --key-every 1
play spi_deltas ssd1306-128x64 ssd1306-spi --player-bus spi
play short ssd1306-128x32 ssd1306
play spi_short ssd1306-128x32 ssd1306-spi --player-bus spi
play sh1106_short sh1106-128x32 sh1106

# The decoder's portable walk on the same chip gives the same frames as the
# walk shaped for it.
make -s -f "$mk" SKETCH="$work/deltas" ELF="$work/deltas-portable.elf" CORE="$work/core" \
    MARKS="-D'GLYPHEX_PLAYER_MARK(step)=(GPIOR0=(step))' -DGLYPHEX_STREAM_PORTABLE"
echo "deltas (ssd1306, portable walk):"
"$sim" deltas-portable.elf deltas.bin ssd1306 128 64 21 2>&1 |
    grep -v -e '^Loaded' -e '^SSD1306: [0-9]*uS is' -e 'not implemented command'

# 150 frames: a clock that loses or gains a third of a millisecond a frame
# is half a frame off well before the end. A key-only stream too, whose
# frames take the decoder longest, and a 128x32 panel.
timed() {
    local fps=$1 seconds=$2 bus=$3 preset=$4 version=$5
    shift 5
    local height=${preset##*x}
    local name=timed$fps$bus${height}v$version${1:+keys} panel=ssd1306
    [ "$bus" = spi ] && panel=ssd1306-spi
    [ -e "clip$fps-$seconds.avi" ] || "$demo" "clip$fps-$seconds.avi" 160 80 "$fps" "$seconds" >/dev/null
    local timing=(--rate "$fps" --algorithm threshold --preset "$preset")
    "$cli" convert "clip$fps-$seconds.avi" "${timing[@]}" -q -o "$name.bin"
    "$cli" convert "clip$fps-$seconds.avi" "${timing[@]}" --player "$name" --player-bus "$bus" \
        --stream-version "$version" "$@"
    make -s -f "$mk" SKETCH="$work/$name" ELF="$work/$name.elf" CORE="$work/core" \
        MARKS="-D'GLYPHEX_PLAYER_MARK(step)=(GPIOR0=(step))'"
    local frames=$(($(stat -c %s "$name.bin") / (height * 16)))
    echo "$name: $frames frames at $fps fps over $bus, stream version $version${1:+, key frames only}"
    "$sim" "$name.elf" "$name.bin" "$panel" 128 "$height" "$frames" "$fps" 2>&1 |
        grep -v -e '^Loaded' -e '^SSD1306: [0-9]*uS is' -e 'not implemented command'
}

# Version 3 decodes this clip in about 14 ms a frame on an Uno (20 at worst),
# which beside the bus is more than a frame at 30 fps: the player's stream is
# cut to the Uno's decode budget (its default), and with no budget it
# overruns. The byte tokens of version 2 keep 30 fps uncut; version 3 keeps 15.
timed 30 5 i2c ssd1306-128x64 3
"$cli" convert clip30-5.avi --rate 30 --algorithm threshold --preset ssd1306-128x64 \
    --player timed30free --decode-budget 0
make -s -f "$mk" SKETCH="$work/timed30free" ELF="$work/timed30free.elf" CORE="$work/core" \
    MARKS="-D'GLYPHEX_PLAYER_MARK(step)=(GPIOR0=(step))'"
if "$sim" timed30free.elf timed30i2c64v3.bin ssd1306 128 64 150 30 >/dev/null 2>&1; then
    echo "timed30free: no decode budget, and yet no frame overran"
    exit 1
fi
echo "timed30free: $(sed -nE 's/^#define [A-Z0-9_]+_SIZE ([0-9]+)u$/\1/p' timed30free/frames.h) bytes with no budget, and frames overran"
timed 30 5 i2c ssd1306-128x64 2
# Key frames only: 4 s, the most of this clip an Uno's flash holds beside the player.
timed 30 4 i2c ssd1306-128x64 2 --key-every 1
timed 30 5 i2c ssd1306-128x32 3
timed 15 10 i2c ssd1306-128x64 3
timed 15 10 i2c ssd1306-128x64 3 --key-every 1
# The busiest clip: the Game of Life, nearly every block of every frame
# changed, at 30 fps in version 3 cut to the budget: exact, and on time from
# its first frame (which is decoded and sent before the clip's time starts).
"$life" life30.avi 30 2.5
"$cli" convert life30.avi --rate 30 --algorithm threshold --preset ssd1306-128x64 -q -o life30.bin
"$cli" convert life30.avi --rate 30 --algorithm threshold --preset ssd1306-128x64 --player life30
make -s -f "$mk" SKETCH="$work/life30" ELF="$work/life30.elf" CORE="$work/core" \
    MARKS="-D'GLYPHEX_PLAYER_MARK(step)=(GPIOR0=(step))'"
echo "life30: $(($(stat -c %s life30.bin) / 1024)) frames at 30 fps, stream $(sed -nE 's/^#define [A-Z0-9_]+_SIZE ([0-9]+)u$/\1/p' life30/frames.h) bytes"
"$sim" life30.elf life30.bin ssd1306 128 64 $(($(stat -c %s life30.bin) / 1024)) 30 2>&1 |
    grep -v -e '^Loaded' -e '^SSD1306: [0-9]*uS is' -e 'not implemented command'

# simavr 1.6 takes 100 us for every SPI byte whatever the clock, 50 times an
# Uno's 8 MHz: a whole frame then takes 110 ms, so the SPI player's clock is
# held at 5 fps.
timed 5 10 spi ssd1306-128x64 3
timed 5 10 spi ssd1306-128x64 3 --key-every 1
timed 5 10 spi ssd1306-128x32 3

# The largest stream a Mega 2560 takes (one array of at most 32,767 bytes,
# which pgm_read_byte reads in the lowest 64 KB of flash), on an emulated
# ATmega2560: the --end its refusal offers, every frame exact and on time.
"$demo" clip_mega.avi 160 80 15 12 >/dev/null
# Version 2: this clip's diffused frames take version 3 some 1.4M cycles each
# at 16 MHz, more than a frame's time at 15 fps.
mega=(--preset ssd1306-128x64 --rate 15)
megaStream=(--stream-version 2)
set +e
"$cli" convert clip_mega.avi -q "${mega[@]}" "${megaStream[@]}" --board mega2560 --player mega 2>refusal
set -e
end=$(sed -nE 's/.* --end ([0-9.]+).*/\1/p' refusal)
[ -n "$end" ] || { echo "mega: no --end in the refusal: $(cat refusal)"; exit 1; }
"$cli" convert clip_mega.avi -q "${mega[@]}" --end "$end" -o mega.bin
"$cli" convert clip_mega.avi -q "${mega[@]}" "${megaStream[@]}" --end "$end" --board mega2560 \
    --player mega
make -s -f "$mk" SKETCH="$work/mega" ELF="$work/mega.elf" CORE="$work/core-mega2560" \
    BOARD=mega2560 MARKS="-D'GLYPHEX_PLAYER_MARK(step)=(GPIOR0=(step))'"
frames=$(($(stat -c %s mega.bin) / 1024))
echo "mega: $frames frames at 15 fps, stream $(sed -nE 's/^#define [A-Z0-9_]+_SIZE ([0-9]+)u$/\1/p' \
    mega/frames.h) bytes, on an ATmega2560"
SIM_PANEL_MCU=atmega2560 "$sim" mega.elf mega.bin ssd1306 128 64 $((frames + 1)) 15 2>&1 |
    grep -v -e '^Loaded' -e '^SSD1306: [0-9]*uS is' -e 'not implemented command'
