#pragma once
// Still pictures with an alpha channel. OpenCV's FFmpeg capture hands every
// frame over as 8-bit BGR and drops the alpha, so a PNG's transparent pixels
// come out in whatever colour they store (mostly black). The picture is read
// again with its alpha and laid onto a background instead.
#include <cstdint>
#include <string>

#include <opencv2/core.hpp>

// When path is a picture OpenCV's image reader takes, with four channels, of
// frame's size, and the capture reported at most one frame (frameCount), frame
// becomes that picture composited onto background (a gray level) as 8-bit BGR:
// each channel c * a / max + background * (1 - a / max), rounded. Returns
// whether it did; otherwise frame is left as it is (videos always are).
bool compositeStillAlpha(const std::string& path, uint32_t frameCount, cv::Mat& frame,
                         uint8_t background = 255);
