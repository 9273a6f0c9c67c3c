#pragma once
// A small GIF89a writer for palette pictures: up to four colours, LZW coded,
// looping, each frame with its own time on screen. Frames are coded a row at
// a time as they come and the file is written as it grows, so neither a whole
// clip nor a whole frame need be held in memory. A frame given with the one
// before it stores only the rectangle where the two differ, left on top of
// the one before, and where the palette has an index no frame uses, the
// unchanged pixels inside that rectangle as that index made transparent
// whenever that codes shorter.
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
    // loop. unused: a palette index that no frame holds (0..3), which then
    // stands for the pixels a frame leaves as they were; -1 for none. False,
    // and nothing written, when a side is 0 or past kGifSideLimit.
    bool begin(int width, int height, const GifPalette& palette, bool loop, int unused = -1);
    // One frame of the begun size, shown for delayCs hundredths of a second,
    // stored whole.
    void frame(int delayCs, const Rows& rows);
    // One frame shown after the frame whose rows previous gives: only what
    // changed is stored. rows and previous are called in turns, each for any
    // row and several times; what each returns lasts until its own next call.
    void frame(int delayCs, const Rows& rows, const Rows& previous);
    // A frame held whole: one-channel 8-bit indices; with the frame before
    // it, as above.
    void frame(const cv::Mat& indices, int delayCs);
    void frame(const cv::Mat& indices, const cv::Mat& previous, int delayCs);
    // The trailer. False when anything could not be written.
    bool finish();

private:
    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
    };
    void frameHead(int delayCs, const Area& area, bool transparent);
    template <class Sink>
    void imageData(Sink& sink, const Area& area, const Rows& rowAt);
    void flushIfFull();
    void write();

    std::ostream& out_;
    std::vector<uint8_t> pending_;  // written out in pieces of about 64 KB
    int width_ = 0, height_ = 0;
    int unused_ = -1;
    std::vector<uint8_t> row_;  // a row being coded, changed pixels made transparent
};

// frames: one-channel 8-bit indices 0..3, all of one size, each after the
// first stored as what changed. delaysCs: each frame's time in hundredths of
// a second. unused as for GifWriter::begin. Empty frames, or frames too large
// for a GIF, give empty bytes.
std::vector<uint8_t> gifBytes(const std::vector<cv::Mat>& frames, const std::vector<int>& delaysCs,
                              const GifPalette& palette, int unused = -1);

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
