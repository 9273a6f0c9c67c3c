#!/usr/bin/env bash
# Checks that includes point down the layers only:
#   types  <  imaging, encode, source  <  core  <  ui, cli
# A folder may include its own files and any lower layer's, never a higher one's
# nor a sibling's of the same layer (imaging, encode and source know nothing of
# each other). The front ends (ui, cli) go through core: of the lower layers
# they include types only. Prints every include that breaks this and exits 1
# if any.
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
    case "$1" in
        types) echo 0 ;;
        imaging | encode | source) echo 1 ;;
        core) echo 2 ;;
        ui | cli) echo 3 ;;
        *) echo "" ;;
    esac
}

bad=0
while IFS= read -r file; do
    from=${file%%/*}
    from_rank=$(rank "$from")
    [ -n "$from_rank" ] || continue
    while IFS= read -r target; do
        to=${target%%/*}
        to_rank=$(rank "$to")
        [ -n "$to_rank" ] || continue
        [ "$to" = "$from" ] && continue
        if [ "$to_rank" -ge "$from_rank" ]; then
            echo "$file includes $target ($from may not use $to)"
            bad=1
        elif [ "$from_rank" -eq 3 ] && [ "$to_rank" -eq 1 ]; then
            echo "$file includes $target ($from goes through core, not $to)"
            bad=1
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files -- 'types/*' 'imaging/*' 'encode/*' 'source/*' 'core/*' 'ui/*' 'cli/*' |
    grep -E '\.(h|cpp)$')

if [ "$bad" -ne 0 ]; then
    echo "check_layers: includes cross the layers upward or sideways, or past core" >&2
    exit 1
fi
echo "check_layers: every include points down, and the front ends' through core"
