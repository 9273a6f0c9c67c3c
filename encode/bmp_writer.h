#pragma once
// The "bmp" output type: every frame a 1-bit BMP picture of its own, numbered
// beside the output path (out.bmp -> out_0001.bmp, out_0002.bmp, ...).
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

// A bottom-up 1-bit BMP of a two-level frame: palette 0 black for a pixel of 0,
// palette 1 white for any other.
std::vector<uint8_t> bmpBytes(const cv::Mat& frame);

// The file of frame `number` for output path `path`.
std::string numberedBmpPath(const std::string& path, uint32_t number);
