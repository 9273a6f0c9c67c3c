#pragma once

// The binarisation algorithms, in the order of the window's radio buttons.
enum class BinariseAlgorithm : int {
    FourDirectionDiffusion = 0,
    StandardDiffusion = 1,
    MultiThreshold = 2,
    Threshold = 3,
};
inline constexpr int kAlgorithmCount = 4;
