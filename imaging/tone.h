#pragma once
// Brightness, contrast, gamma and automatic levels, applied to a frame's gray
// levels before it is binarised. At the defaults nothing is touched, so the
// frames keep their bytes.
#include <array>
#include <cstdint>
#include <opencv2/core.hpp>

#include "types/crop_rect.h"
#include "types/output_params.h"

// The tone is the params' brightness, contrast, gamma and automatic levels.
bool isIdentityTone(const OutputParams& params);

// The gray level each of 0..255 becomes: v is first stretched from low..high to
// 0..1 (cut at the ends; low >= high leaves v / 255), raised to 1 / gamma, then
// y = (x * 255 - 127.5) * contrast + 127.5 + brightness, rounded and held to
// 0..255. A gamma that is not above 0 counts as 1.
std::array<uint8_t, 256> toneTable(const OutputParams& tone, int low, int high);

// The gray levels below which 1 % and 99 % of the image's pixels lie: the
// least level whose count, with the levels below it, exceeds 1 % of them, and
// the least that reaches 99 %. 0 and 255 for an empty image.
void percentileLevels(const cv::Mat& gray, int& low, int& high);

// Tones an 8-bit BGR image (or a view into one) in place: it becomes the gray
// image, through the table, in all three channels, which OpenCV's gray
// conversion gives back unchanged. An identity tone and any other image type
// leave it as it is.
void applyTone(cv::Mat& bgr, const OutputParams& tone);

// The frame (or its crop) into work by the params' fit and bar level, then the
// picture's part of work toned by the params' tone; the bars keep their level.
void placeAndTone(const cv::Mat& frame, cv::Mat& work, const CropRect* crop,
                  const OutputParams& params);
