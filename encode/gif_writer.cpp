#include "encode/gif_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

void put16(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Packs variable-width codes LSB first into 255-byte sub-blocks.
class CodeWriter {
public:
    explicit CodeWriter(std::vector<uint8_t>& out) : out_(out) {}
    void write(uint32_t code, int width) {
        bits_ |= code << count_;
        count_ += width;
        while (count_ >= 8) {
            byte(static_cast<uint8_t>(bits_ & 0xFF));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    void finish() {
        if (count_ > 0) byte(static_cast<uint8_t>(bits_ & 0xFF));
        if (!block_.empty()) emitBlock();
        out_.push_back(0);  // block terminator
    }

private:
    void byte(uint8_t b) {
        block_.push_back(b);
        if (block_.size() == 255) emitBlock();
    }
    void emitBlock() {
        out_.push_back(static_cast<uint8_t>(block_.size()));
        out_.insert(out_.end(), block_.begin(), block_.end());
        block_.clear();
    }
    std::vector<uint8_t>& out_;
    std::vector<uint8_t> block_;
    uint32_t bits_ = 0;
    int count_ = 0;
};

constexpr int kMinCodeSize = 2;  // four colours
constexpr uint32_t kClear = 1u << kMinCodeSize, kEnd = kClear + 1;

// LZW over the frame's indices. A code of a string is grown by one index per
// dictionary step; the width grows once the newest code needs another bit,
// and a full dictionary (4096 codes) starts over with a clear code.
void writeImageData(std::vector<uint8_t>& out, const cv::Mat& frame) {
    out.push_back(kMinCodeSize);
    CodeWriter codes(out);
    static thread_local uint16_t next[4096][4];
    std::memset(next, 0, sizeof next);
    int width = kMinCodeSize + 1;
    uint32_t maxCode = kEnd;
    codes.write(kClear, width);
    int32_t current = -1;
    for (int y = 0; y < frame.rows; ++y) {
        const uint8_t* row = frame.ptr<uint8_t>(y);
        for (int x = 0; x < frame.cols; ++x) {
            const uint8_t index = row[x] & 3;
            if (current < 0) {
                current = index;
                continue;
            }
            if (next[current][index] != 0) {
                current = next[current][index];
                continue;
            }
            codes.write(static_cast<uint32_t>(current), width);
            next[current][index] = static_cast<uint16_t>(++maxCode);
            if (maxCode >= (1u << width)) ++width;
            if (maxCode == 4095) {
                codes.write(kClear, width);
                std::memset(next, 0, sizeof next);
                width = kMinCodeSize + 1;
                maxCode = kEnd;
            }
            current = index;
        }
    }
    if (current >= 0) codes.write(static_cast<uint32_t>(current), width);
    // A clear first, so the end code's width is the starting one whatever the
    // reader's dictionary did with the last code.
    codes.write(kClear, width);
    codes.write(kEnd, kMinCodeSize + 1);
    codes.finish();
}

}  // namespace

GifDelays::GifDelays(double fps) : step_(fps > 0 && std::isfinite(fps) ? 100.0 / fps : 10.0) {}

int GifDelays::next() {
    // In doubles: at a rate slow enough the clip's end passes any integer
    // type, and the clamp is what a GIF can hold anyway.
    ++count_;
    const double end = std::round(step_ * static_cast<double>(count_));
    const double delay = std::clamp(end - shown_, 2.0, 65535.0);
    shown_ += delay;
    return static_cast<int>(delay);
}

std::vector<int> gifDelays(size_t frameCount, double fps) {
    GifDelays delays(fps);
    std::vector<int> out;
    out.reserve(frameCount);
    for (size_t i = 0; i < frameCount; ++i) out.push_back(delays.next());
    return out;
}

std::vector<uint8_t> gifBytes(const std::vector<cv::Mat>& frames, const std::vector<int>& delaysCs,
                              const GifPalette& palette) {
    if (frames.empty()) return {};
    const int W = frames[0].cols, H = frames[0].rows;
    std::vector<uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
    put16(out, W);
    put16(out, H);
    out.push_back(0x91);  // global table of 2^(1+1) colours, 2 bits per primary
    out.push_back(0);     // background index
    out.push_back(0);     // no aspect ratio
    for (const cv::Vec3b& c : palette) out.insert(out.end(), {c[0], c[1], c[2]});
    // Loop for ever.
    const uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                            'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    if (frames.size() > 1) out.insert(out.end(), loop, loop + sizeof loop);
    for (size_t i = 0; i < frames.size(); ++i) {
        // Graphic control: leave the frame in place, its delay, no transparency.
        out.insert(out.end(), {0x21, 0xF9, 0x04, 0x04});
        put16(out, i < delaysCs.size() ? delaysCs[i] : 10);
        out.insert(out.end(), {0x00, 0x00});
        out.push_back(0x2C);
        put16(out, 0);
        put16(out, 0);
        put16(out, W);
        put16(out, H);
        out.push_back(0);  // no local table, not interlaced
        writeImageData(out, frames[i]);
    }
    out.push_back(0x3B);
    return out;
}
