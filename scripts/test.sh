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
# A few at a time: the slowest decodes under ThreadSanitizer for minutes, and
# four is how the suite is held to pass beside other work.
ctest --preset tsan -j"$((jobs < 4 ? jobs : 4))"

cmake --preset asan
cmake --build --preset asan -j"$jobs" --target fuzz_settings_file fuzz_c_array fuzz_frame_stream \
    fuzz_stream_round_trip
ctest --preset asan -L fuzz
