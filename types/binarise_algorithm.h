#pragma once

// The binarisation algorithms. The first four are the window's radio buttons,
// in their order; the rest are chosen in the looks dialog and by name.
enum class BinariseAlgorithm : int {
    FourDirectionDiffusion = 0,
    StandardDiffusion = 1,
    MultiThreshold = 2,
    Threshold = 3,
    Ordered2x2 = 4,
    Ordered4x4 = 5,
    Ordered8x8 = 6,
    FloydSteinberg = 7,
    Atkinson = 8,
    SierraLite = 9,
};
inline constexpr int kAlgorithmCount = 10;
// The algorithms with a radio button in the window: 0 .. kRadioAlgorithmCount - 1.
inline constexpr int kRadioAlgorithmCount = 4;
