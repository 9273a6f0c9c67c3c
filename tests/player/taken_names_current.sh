#!/usr/bin/env bash
# encode/taken_c_names.inc is what scripts/taken_c_names.sh makes from the
# compilers and the Arduino core installed now.
#   taken_names_current.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source=$1 work=$2
mkdir -p "$work"
"$source/scripts/taken_c_names.sh" "$work/taken_c_names.inc"
if ! diff -u "$source/encode/taken_c_names.inc" "$work/taken_c_names.inc" >"$work/diff"; then
    echo "encode/taken_c_names.inc is stale: run scripts/taken_c_names.sh and commit it"
    head -40 "$work/diff"
    exit 1
fi
echo "taken_c_names.inc is current: $(grep -c '^"' "$work/taken_c_names.inc") names"
