#pragma once
// The two error diffusions, as BinariseFn. diffuseStandard always scans rows
// top to bottom, odd rows left to right; diffuseFourDirection takes the
// vertical direction and row phase from bits 0 and 1 of the counter, so
// counter mod 4 = 3 gives the standard scan. g (0.01..16) sets how much of
// each error travels, T (1..256) the cut v >= trunc(T).
#include <cstdint>
#include <opencv2/core.hpp>

int diffuseStandard(const cv::Mat& source, cv::Mat& output, uint32_t counter, double grayLevel,
                    double threshold);
int diffuseFourDirection(const cv::Mat& source, cv::Mat& output, uint32_t counter, double grayLevel,
                         double threshold);
