#pragma once
#include <cstdint>

// A crop in source pixels.
struct CropRect {
    uint32_t x = 0, y = 0, width = 0, height = 0;
};
