#pragma once
// The four fields of a modulo rule: how the pixels of a frame are gathered
// into bytes. Plain enums with fixed values: the rules dialog's radio groups
// and the settings file count on them.
#include <cstdint>

enum ScanMode : int32_t { MHBH = 0, MVBV = 1, MHBV = 2, MVBH = 3 };
enum ScanDirection : int32_t { LURD = 0, RULD = 1, LDRU = 2, RDLU = 3 };
enum BitOrder : int32_t { LsbFirst = 0, MsbFirst = 1 };
// The rule code's last letter ("N" or "I") and nothing more: both write the
// same bytes. Kept so every code a user has read back as it was written.
enum PixelOrder : int32_t { Forward = 0, Reverse = 1 };
