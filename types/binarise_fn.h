#pragma once
// The one signature every binarisation algorithm implements.
#include <cstdint>
#include <opencv2/core.hpp>

// source: 8-bit BGR, W x H, not modified. output: 8-bit gray, W x H, every pixel
// written as 0 (dark) or 255 (light). counter: frames binarised before this one
// in the run. grayLevel (g in the formulas) and threshold (T) are the two
// sliders' levels. Returns 0.
//
// Outside that contract: a source that is empty or not 8-bit with 3 channels
// gives -1 and leaves output untouched; an output of another size or type is
// (re)created as W x H 8-bit gray before it is written.
using BinariseFn = int (*)(const cv::Mat& source, cv::Mat& output, uint32_t counter,
                           double grayLevel, double threshold);
