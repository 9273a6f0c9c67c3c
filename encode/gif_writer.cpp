#include "encode/gif_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

constexpr size_t kFlushBytes = 64 * 1024;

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

}  // namespace

bool GifWriter::begin(int width, int height, const GifPalette& palette, bool loop) {
    if (width <= 0 || height <= 0 || width > kGifSideLimit || height > kGifSideLimit) return false;
    width_ = width;
    height_ = height;
    pending_ = {'G', 'I', 'F', '8', '9', 'a'};
    put16(pending_, width);
    put16(pending_, height);
    pending_.push_back(0x91);  // global table of 2^(1+1) colours, 2 bits per primary
    pending_.push_back(0);     // background index
    pending_.push_back(0);     // no aspect ratio
    for (const cv::Vec3b& c : palette) pending_.insert(pending_.end(), {c[0], c[1], c[2]});
    // Loop for ever.
    const uint8_t loopBlock[] = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                                 'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    if (loop) pending_.insert(pending_.end(), loopBlock, loopBlock + sizeof loopBlock);
    return true;
}

void GifWriter::frameHead(int delayCs) {
    // Graphic control: leave the frame in place, its delay, no transparency.
    pending_.insert(pending_.end(), {0x21, 0xF9, 0x04, 0x04});
    put16(pending_, delayCs);
    pending_.insert(pending_.end(), {0x00, 0x00});
    pending_.push_back(0x2C);
    put16(pending_, 0);
    put16(pending_, 0);
    put16(pending_, width_);
    put16(pending_, height_);
    pending_.push_back(0);  // no local table, not interlaced
}

void GifWriter::frame(int delayCs, const Rows& rows) {
    frameHead(delayCs);
    imageData(height_, width_, rows);
}

void GifWriter::frame(const cv::Mat& indices, int delayCs) {
    frameHead(delayCs);
    imageData(indices.rows, indices.cols, [&](int y) { return indices.ptr<uint8_t>(y); });
}

// LZW over the frame's indices. A code of a string is grown by one index per
// dictionary step; the width grows once the newest code needs another bit,
// and a full dictionary (4096 codes) starts over with a clear code.
void GifWriter::imageData(int rows, int cols, const Rows& rowAt) {
    pending_.push_back(kMinCodeSize);
    CodeWriter codes(pending_);
    static thread_local uint16_t next[4096][4];
    std::memset(next, 0, sizeof next);
    int width = kMinCodeSize + 1;
    uint32_t maxCode = kEnd;
    codes.write(kClear, width);
    int32_t current = -1;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row = rowAt(y);
        for (int x = 0; x < cols; ++x) {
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
        // pending_ holds finished sub-blocks only; the one being filled stays
        // in the coder.
        flushIfFull();
    }
    if (current >= 0) codes.write(static_cast<uint32_t>(current), width);
    // A clear first, so the end code's width is the starting one whatever the
    // reader's dictionary did with the last code.
    codes.write(kClear, width);
    codes.write(kEnd, kMinCodeSize + 1);
    codes.finish();
    flushIfFull();
}

bool GifWriter::finish() {
    pending_.push_back(0x3B);
    write();
    out_.flush();
    return static_cast<bool>(out_);
}

void GifWriter::flushIfFull() {
    if (pending_.size() >= kFlushBytes) write();
}

void GifWriter::write() {
    out_.write(reinterpret_cast<const char*>(pending_.data()),
               static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
}

std::vector<uint8_t> gifBytes(const std::vector<cv::Mat>& frames, const std::vector<int>& delaysCs,
                              const GifPalette& palette) {
    if (frames.empty()) return {};
    std::ostringstream out;
    GifWriter gif(out);
    if (!gif.begin(frames[0].cols, frames[0].rows, palette, frames.size() > 1)) return {};
    for (size_t i = 0; i < frames.size(); ++i)
        gif.frame(frames[i], i < delaysCs.size() ? delaysCs[i] : 10);
    if (!gif.finish()) return {};
    const std::string bytes = std::move(out).str();
    return {bytes.begin(), bytes.end()};
}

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
