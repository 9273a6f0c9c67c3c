#!/usr/bin/env bash
# Takes the window's screenshots in docs/ (795x580 and 1200x850, Chinese and
# English, an OLED preset) on a virtual X server, with the xcb platform a
# desktop uses. Build first: cmake --build --preset default.
set -euo pipefail
cd "$(dirname "$0")/.."
shots=build/default/tests/ui/glyphex_window_shots
[ -x "$shots" ] || { echo "screenshots: build $shots first" >&2; exit 1; }
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" "$shots" docs
