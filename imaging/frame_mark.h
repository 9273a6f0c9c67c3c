#pragma once
// The 54 x 8 frame mark stamped at (1, 1) of every binarised frame. Its cells
// write 0 or 255, or leave the pixel as it is; the pattern is in
// imaging/frame_mark_pattern.h.
#include <opencv2/core.hpp>

inline constexpr int kMarkWidth = 54;
inline constexpr int kMarkHeight = 8;

// Stamps the mark on a one-channel 8-bit image with its top-left cell at (x, y),
// clipped at the image's edges. Any other image is left unchanged.
void stampMark(cv::Mat& image, int x, int y);
