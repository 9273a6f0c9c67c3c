#pragma once
// A small GIF89a writer for palette pictures: up to four colours, LZW coded,
// looping, each frame with its own time on screen. Frames are coded a row at
// a time as they come and the file is written as it grows, so neither a whole
// clip nor a whole frame need be held in memory.
#include <array>
#include <cstdint>
#include <functional>
#include <opencv2/core.hpp>
#include <ostream>
#include <vector>

using GifPalette = std::array<cv::Vec3b, 4>;  // RGB

// A GIF states its sides in 16 bits.
constexpr int kGifSideLimit = 65535;

class GifWriter {
public:
    // The indices 0..3 of row y, `width` of them; valid until the next call.
    using Rows = std::function<const uint8_t*(int y)>;

    explicit GifWriter(std::ostream& out) : out_(out) {}

    // The head: size, palette and, for a clip of more than one frame, the
    // loop. False, and nothing written, when a side is 0 or past kGifSideLimit.
    bool begin(int width, int height, const GifPalette& palette, bool loop);
    // One frame of the begun size, shown for delayCs hundredths of a second.
    void frame(int delayCs, const Rows& rows);
    // A frame held whole: one-channel 8-bit indices.
    void frame(const cv::Mat& indices, int delayCs);
    // The trailer. False when anything could not be written.
    bool finish();

private:
    void frameHead(int delayCs);
    void imageData(int rows, int cols, const Rows& rowAt);
    void flushIfFull();
    void write();

    std::ostream& out_;
    std::vector<uint8_t> pending_;  // written out in pieces of about 64 KB
    int width_ = 0, height_ = 0;
};

// frames: one-channel 8-bit indices 0..3, all of one size. delaysCs: each
// frame's time in hundredths of a second. Empty frames, or frames too large
// for a GIF, give empty bytes.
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
