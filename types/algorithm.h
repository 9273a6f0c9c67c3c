#pragma once
// A binarisation algorithm as the run and both front ends see it: its names,
// the sliders that apply to it, and its step. The table of them is in
// imaging/binarise.cpp.
#include <cstdint>
#include <opencv2/core.hpp>

// What one frame's step reads besides the gray frame.
struct StepInput {
    uint32_t counter = 0;    // frames binarised before this one in the run
    double grayLevel = 0.0;  // g in the formulas, the gray slider's level
    double threshold = 0.0;  // T, the threshold slider's level
    // For an algorithm that holds: the run's last output (the same size), or
    // nullptr on a run's first frame; and the band within which a cell keeps
    // its colour there.
    const cv::Mat* previous = nullptr;
    int holdBand = 0;
};

// gray: the marked 8-bit gray frame; output: 8-bit gray of its size, every
// pixel to be written as 0 (dark) or 255 (light).
using AlgorithmStep = void (*)(const cv::Mat& gray, cv::Mat& output, const StepInput& in);

struct Algorithm {
    const char* name;        // the command line's and the settings file's name for it
    const char* label;       // the window's whole name for it (its Chinese source text)
    const char* radioLabel;  // the main window's radio button's, nullptr without one
    int grayScale;           // gray slider scale s (0: the slider does not apply)
    int grayPosOnSelect;     // gray slider position set on selection (0: unchanged)
    bool holds;              // takes the hold band against flicker
    AlgorithmStep step;
};
