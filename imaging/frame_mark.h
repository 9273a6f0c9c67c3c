#pragma once
// The 54 x 8 frame mark stamped at (1, 1) of every binarised frame.
#include <opencv2/core.hpp>

inline constexpr int kMarkWidth = 54;
inline constexpr int kMarkHeight = 8;

// Stamps the mark on a one-channel 8-bit image with its top-left cell at (x, y),
// clipped at the image's right and bottom edges.
void stampMark(cv::Mat& image, int x, int y);
