#pragma once

// An algorithm's place in the table (imaging/binarise.h). The first four are
// the window's radio buttons, in their order; the names below are those the
// code chooses by name, and an algorithm needs none to be in the table.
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
// The algorithms with a radio button in the window: 0 .. kRadioAlgorithmCount - 1.
inline constexpr int kRadioAlgorithmCount = 4;
