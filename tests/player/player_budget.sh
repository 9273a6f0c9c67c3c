#!/usr/bin/env bash
# A player that does not fit its --board (each AVR board's) is refused
# before anything is written, naming the board, and the figure glyphex-cli
# counts for the player's own code is an upper bound of what it takes: each
# kind of player is built for each board as the IDE builds it and measured
# with avr-size (text and data, less the stream). The range a refusal offers
# (--end) then fits, and its sketch builds within the flash, its stream
# within the largest array avr-gcc makes (the Mega's bound).
#   player_budget.sh GLYPHEX_CLI DEMO_CLIP SKETCH_MK WORK_DIR
set -euo pipefail
cli=$1 demo=$2 mk=$3 work=$4
for tool in avr-gcc avr-g++ avr-size make; do
    command -v "$tool" >/dev/null || { echo "budget test: no $tool (scripts/setup.sh installs it)"; exit 1; }
done
rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$demo" clip.avi 160 80 15 12 >/dev/null
slack=64  # the figure may lie this far above the player's code, no more
array=32767  # avr-gcc's largest object: one array, the stream, at most
failed=0

# The player's code: a sketch's flash less its stream's bytes, padded to
# even as the linker lays them.
measure() {  # folder board
    local size
    size=$(sed -nE 's/^#define [A-Z0-9_]+_SIZE ([0-9]+)u$/\1/p' "$1/frames.h")
    make -s -f "$mk" SKETCH="$work/$1" ELF="$work/$1.elf" CORE="$work/core-$2" BOARD="$2"
    avr-size "$1.elf" | awk -v s="$size" 'NR == 2 { print $1 + $2 - s - s % 2, $1 + $2, s }'
}

# Each board's flash less its boot loader, as boards.txt gives it.
for entry in uno:32256:Uno nano:30720:Nano pro-micro:28672:Pro\ Micro mega2560:253952:Mega\ 2560; do
IFS=: read -r board flash calling <<<"$entry"
for kind in ssd1306-128x64 ssd1306-128x32 sh1106-128x64 sh1106-128x32 ssd1309-128x64 \
    ssd1306-128x64:spi ssd1306-128x32:spi; do
    preset=${kind%:*} bus=i2c
    [ "$kind" != "$preset" ] && bus=${kind#*:}
    folder=p_${board//-/_}_${preset//-/_}_$bus
    play=(--preset "$preset" --player-bus "$bus" --board "$board" --rate 15 --player "$folder")
    # The whole clip does not fit: refused, nothing written, the figure named.
    set +e
    "$cli" convert clip.avi -q "${play[@]}" 2>refusal
    status=$?
    set -e
    said=$(cat refusal)
    if [ "$status" != 2 ] || [ -e "$folder" ]; then
        echo "$board, $kind: the whole clip gave exit $status and left $folder: $said"
        failed=1
        continue
    fi
    # A stream cut to the decode budget is larger: the refusal offers it uncut.
    case "$said" in
        *"--decode-budget 0"*) ;;
        *) echo "$board, $kind: the refusal does not offer the uncut stream: $said"; failed=1 ;;
    esac
    # The flash's figure, or where the array is the bound, what the flash would leave.
    figure=$(sed -nE 's/.* less ([0-9]+) for its own code.*/\1/p' refusal)
    left=$(sed -nE 's/.* leaves the .* player ([0-9]+);.*/\1/p' refusal)
    [ -n "$left" ] && figure=$((flash - left))
    end=$(sed -nE 's/.* --end ([0-9.]+).*/\1/p' refusal)
    if [ -z "$figure" ] || [ -z "$end" ] || [[ "$said" != *" $calling"* ]]; then
        echo "$board, $kind: the refusal names no board, figure or range: $said"
        failed=1
        continue
    fi
    # The range it offers fits, and the sketch of it fits the flash.
    "$cli" convert clip.avi -q "${play[@]}" --end "$end"
    read -r code total stream < <(measure "$folder" "$board")
    echo "$board, $preset over $bus: player $code bytes (counted $figure), --end $end: stream" \
        "$stream, sketch $total of $flash bytes"
    if [ "$code" -gt "$figure" ] || [ $((figure - code)) -gt "$slack" ]; then
        echo "$board, $preset over $bus: the player takes $code bytes; set its figure in" \
            "encode/player_boards.cpp to $code, rounded up to even"
        failed=1
    fi
    if [ "$total" -gt "$flash" ] || [ "$stream" -gt "$array" ]; then
        echo "$board, $kind: the sketch takes $total bytes of $flash, its stream $stream"
        failed=1
    fi
done
done
exit "$failed"
