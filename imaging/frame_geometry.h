#pragma once
// Cropping and stretching frames to the output size, placing images in the
// preview panes, and dimming what lies outside the crop.
#include <cstdint>
#include <opencv2/core.hpp>

#include "core/fit_mode.h"

struct CropRect {
    uint32_t x = 0, y = 0, width = 0, height = 0;
};

// Stretches the frame (or, when crop is given, the crop cut at the frame's right
// and bottom edges) to work's size with linear interpolation.
void cropAndScale(const cv::Mat& frame, cv::Mat& work, const CropRect* crop);

// Fills the whole target from source by the fit mode; same channel counts.
void fitInto(const cv::Mat& source, cv::Mat& target, FitMode mode);

// Darkens in place every byte outside (x, y, w, h): v becomes max(v - 96, 0).
void dimOutside(cv::Mat& image, uint32_t x, uint32_t y, uint32_t w, uint32_t h);
