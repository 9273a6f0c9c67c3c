#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Glyphex and starts the window.
# Without a display it converts the demo clip with glyphex-cli instead.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake --preset default
cmake --build --preset default -j"$(nproc)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec ./build/default/ui/glyphex "$@"
fi

demo=build/demo
mkdir -p "$demo"
./build/default/glyphex-demo-clip "$demo/demo.avi"
./build/default/cli/glyphex-cli convert "$demo/demo.avi" -o "$demo/demo.c" --size 128x64
./build/default/cli/glyphex-cli convert "$demo/demo.avi" -o "$demo/demo.bin" --size 128x64 -q
echo
echo "No display here, so the window was not started. The demo clip was converted instead:"
echo "  source:  $demo/demo.avi (4 s of moving shapes and text, drawn by resources/make_demo_clip.cpp)"
echo "  C array: $demo/demo.c   raw bytes: $demo/demo.bin (128x64, MHBH-LURD-L-N, 1024 bytes a frame)"
