#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Glyphex and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
cmake --preset default
cmake --build --preset default -j"$(nproc)"
exec ./build/default/ui/glyphex "$@"
