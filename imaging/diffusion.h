#pragma once
// The two error diffusions, as BinariseFn.
#include <cstdint>
#include <opencv2/core.hpp>

int diffuseStandard(const cv::Mat& source, cv::Mat& output, uint32_t counter, double g, double T);
int diffuseFourDirection(const cv::Mat& source, cv::Mat& output, uint32_t counter, double g,
                         double T);
