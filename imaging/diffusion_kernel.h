#pragma once
// The window's error diffusion of a gray image into 0 and 255: the weights 7,
// 3, 5 and 1 over a serpentine scan (imaging/diffusion_engine.h), error that
// falls outside the image dropped. The two diffusion algorithms differ only in
// their ScanOrder.
#include <cstdint>
#include <opencv2/core.hpp>

#include "imaging/diffusion_engine.h"

// Bit 0 of the counter picks the vertical direction, bit 1 the row phase.
constexpr ScanOrder fourDirectionOrder(uint32_t counter) {
    return {(counter & 1u) != 0, (counter & 2u) != 0};
}

// gray and output: 8-bit one channel, the same size (the caller sees to it).
// A cell v is light when v >= trunc(T); its error e (v - 255 or v) passes
// trunc((e * weight) / (256 / g)) to each of four cells, in double precision.
// The fast form reads the shares from a table made for the call and equals the
// direct form bit for bit.
void diffuseGray(const cv::Mat& gray, cv::Mat& output, ScanOrder order, double grayLevel,
                 double threshold);

// The direct form: four double divisions for every pixel, on a signed 32-bit
// buffer of (H + 2) x (W + 2) cells whose border takes the error that falls
// outside the image.
void diffuseGrayDirect(const cv::Mat& gray, cv::Mat& output, ScanOrder order, double grayLevel,
                       double threshold);
