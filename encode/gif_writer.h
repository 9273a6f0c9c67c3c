#pragma once
// A small GIF89a writer for palette pictures: up to four colours, LZW coded,
// looping, each frame with its own time on screen.
#include <array>
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

using GifPalette = std::array<cv::Vec3b, 4>;  // RGB

// frames: one-channel 8-bit indices 0..3, all of one size. delaysCs: each
// frame's time in hundredths of a second. Empty frames give empty bytes.
std::vector<uint8_t> gifBytes(const std::vector<cv::Mat>& frames, const std::vector<int>& delaysCs,
                              const GifPalette& palette);

// The hundredths each frame of a clip at fps shows for, rounded so the clip's
// total time stays right (at least 2: viewers stretch shorter delays; at most
// 65535, the most a GIF holds, however slow the rate).
class GifDelays {
public:
    explicit GifDelays(double fps);
    int next();

private:
    double step_;       // hundredths a frame
    double shown_ = 0;  // hundredths given out so far
    uint64_t count_ = 0;
};
std::vector<int> gifDelays(size_t frameCount, double fps);
