#pragma once
// The value block of output size, modulo rule and binarisation settings. The
// window, the rules dialog and the job each hold one copy; it is copied whole.
#include <cstdint>

#include "types/algorithm.h"
#include "types/output_fit.h"
#include "types/rule_fields.h"

struct OutputParams {
    uint32_t outWidth = 0;  // as typed, so a huge value is held to the range, never wrapped
    uint32_t outHeight = 0;
    ScanMode scanMode = MHBH;
    ScanDirection scanDirection = LURD;
    BitOrder bitOrder = LsbFirst;
    PixelOrder pixelOrder = Forward;  // shown in the rule code only
    bool invert = false;
    bool mark = true;                      // stamp the Glyphex mark
    const Algorithm* algorithm = nullptr;  // a row of the table (imaging/binarise.h)
    double grayLevel = 0.0;
    double threshold = 0.0;

    // The looks; every default leaves the frames as they were.
    int32_t holdBand = 0;     // the classic diffusions keep a colour within this band (0: off)
    double brightness = 0.0;  // added to every gray level
    double contrast = 1.0;    // gray levels spread by this factor about mid-gray
    double gamma = 1.0;       // above 1 lightens the mid-tones
    bool autoLevels = false;  // stretch the frame's 1st..99th percentile first
    OutputFit fit = OutputFit::Stretch;
    int32_t barLevel = 0;  // gray level of the bars OutputFit::Fit leaves (0 or 255)
};
