#!/usr/bin/env bash
# A player that does not fit an Uno is refused before anything is written,
# and the figure glyphex-cli counts for the player's own code is an upper
# bound of what it takes: each kind of player is built as the IDE builds it
# and measured with avr-size (text and data, less the stream). The range a
# refusal offers (--end) then fits, and its sketch builds within the flash.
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
flash=32256
slack=64  # the figure may lie this far above the player's code, no more
failed=0

# The player's code: a sketch's flash less its stream's bytes.
measure() {  # folder
    local size
    size=$(sed -nE 's/^#define [A-Z0-9_]+_SIZE ([0-9]+)u$/\1/p' "$1/frames.h")
    make -s -f "$mk" SKETCH="$work/$1" ELF="$work/$1.elf" CORE="$work/core"
    avr-size "$1.elf" | awk -v s="$size" 'NR == 2 { print $1 + $2 - s, $1 + $2 }'
}

for preset in ssd1306-128x64 ssd1306-128x32 sh1106-128x64 sh1106-128x32 ssd1309-128x64; do
    folder=p_${preset//-/_}
    # The whole clip does not fit: refused, nothing written, the figure named.
    set +e
    "$cli" convert clip.avi -q --preset "$preset" --rate 15 --player "$folder" 2>refusal
    status=$?
    set -e
    said=$(cat refusal)
    if [ "$status" != 2 ] || [ -e "$folder" ]; then
        echo "$preset: the whole clip gave exit $status and left $folder: $said"
        failed=1
        continue
    fi
    # A stream cut to the decode budget is larger: the refusal offers it uncut.
    case "$said" in
        *"--decode-budget 0"*) ;;
        *) echo "$preset: the refusal does not offer the uncut stream: $said"; failed=1 ;;
    esac
    figure=$(sed -nE 's/.* less ([0-9]+) for its own code.*/\1/p' refusal)
    end=$(sed -nE 's/.* --end ([0-9.]+).*/\1/p' refusal)
    if [ -z "$figure" ] || [ -z "$end" ]; then
        echo "$preset: the refusal names no figure or range: $said"
        failed=1
        continue
    fi
    # The range it offers fits, and the sketch of it fits the flash.
    "$cli" convert clip.avi -q --preset "$preset" --rate 15 --player "$folder" --end "$end"
    read -r code total < <(measure "$folder")
    echo "$preset: player $code bytes (counted $figure), --end $end: sketch $total of $flash bytes"
    if [ "$code" -gt "$figure" ] || [ $((figure - code)) -gt "$slack" ]; then
        echo "$preset: the player takes $code bytes; set its figure in encode/player_sketch.cpp" \
            "to $code, rounded up to even"
        failed=1
    fi
    if [ "$total" -gt "$flash" ]; then
        echo "$preset: the sketch takes $total bytes, more than the $flash of an Uno"
        failed=1
    fi
done
exit "$failed"
