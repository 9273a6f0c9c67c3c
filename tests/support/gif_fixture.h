#pragma once
// GIF files put together by hand (OpenCV writes none): a four-entry palette
// (black, white, mid-gray, unused) and LZW codes of 3 bits, with a clear code
// before every second pixel so the code width never grows.
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace fixture {

// frames: 8-bit palette indices 0..3, all of one size. delaysCs: each frame's
// time on screen in hundredths of a second; empty for a still (no extension).
std::vector<uint8_t> gifBytes(const std::vector<cv::Mat>& frames, const std::vector<int>& delaysCs);

// An animated GIF of numberedFrame(1), numberedFrame(2), ..., one per delay.
bool writeNumberedGif(const std::string& path, const std::vector<int>& delaysCs,
                      cv::Size size = {160, 120});

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace fixture
