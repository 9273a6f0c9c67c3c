#pragma once
// The value block of output size, modulo rule and binarisation settings. The
// window, the rules dialog and the job each hold one copy; it is copied whole.
#include <cstdint>

#include "types/binarise_fn.h"

struct OutputParams {
    int32_t outWidth = 0;
    int32_t outHeight = 0;
    int32_t scanMode = 0;       // ScanMode
    int32_t scanDirection = 0;  // ScanDirection
    int32_t bitOrder = 0;       // BitOrder
    int32_t pixelOrder = 0;     // PixelOrder; shown in the rule code only
    int32_t invert = 0;         // flag
    int32_t mark = 1;           // flag: stamp the Glyphex mark
    BinariseFn binarise = nullptr;
    double grayLevel = 0.0;
    double threshold = 0.0;
};
