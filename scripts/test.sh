#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test:
# the default build's suite, the core's tests under ThreadSanitizer, then the
# fuzz targets under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
./scripts/check_layers.sh
jobs=$(nproc)

cmake --preset default
cmake --build --preset default -j"$jobs"
ctest --preset default -j"$jobs"

cmake --preset tsan
cmake --build --preset tsan -j"$jobs"
ctest --preset tsan

cmake --preset asan
cmake --build --preset asan -j"$jobs" --target fuzz_settings_file fuzz_c_array fuzz_frame_stream \
    fuzz_stream_round_trip
ctest --preset asan -L fuzz
