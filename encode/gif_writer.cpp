#include "encode/gif_writer.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

constexpr size_t kFlushBytes = 64 * 1024;

void put16(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Where coded bytes go: onto the file's pending bytes, or only counted, to
// learn which of two ways of coding a frame is the shorter.
struct Appender {
    std::vector<uint8_t>& out;
    void put(uint8_t b) { out.push_back(b); }
    void put(const uint8_t* p, size_t n) { out.insert(out.end(), p, p + n); }
};
struct Counter {
    uint64_t bytes = 0;
    void put(uint8_t) { ++bytes; }
    void put(const uint8_t*, size_t n) { bytes += n; }
};

// Packs variable-width codes LSB first into 255-byte sub-blocks.
template <class Sink>
class CodeWriter {
public:
    explicit CodeWriter(Sink& out) : out_(out) {}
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
        if (filled_ > 0) emitBlock();
        out_.put(0);  // block terminator
    }

private:
    void byte(uint8_t b) {
        block_[filled_++] = b;
        if (filled_ == block_.size()) emitBlock();
    }
    void emitBlock() {
        out_.put(static_cast<uint8_t>(filled_));
        out_.put(block_.data(), filled_);
        filled_ = 0;
    }
    Sink& out_;
    std::array<uint8_t, 255> block_{};
    size_t filled_ = 0;
    uint32_t bits_ = 0;
    int count_ = 0;
};

constexpr int kMinCodeSize = 2;  // four colours
constexpr uint32_t kClear = 1u << kMinCodeSize, kEnd = kClear + 1;

}  // namespace

bool GifWriter::begin(int width, int height, const GifPalette& palette, bool loop, int unused) {
    if (width <= 0 || height <= 0 || width > kGifSideLimit || height > kGifSideLimit) return false;
    width_ = width;
    height_ = height;
    unused_ = unused >= 0 && unused < 4 ? unused : -1;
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

void GifWriter::frameHead(int delayCs, const Area& area, bool transparent) {
    // Graphic control: leave the frame in place (what it does not cover shows
    // the frames before it), its delay, and its transparent index if any.
    pending_.insert(pending_.end(), {0x21, 0xF9, 0x04, uint8_t(transparent ? 0x05 : 0x04)});
    put16(pending_, delayCs);
    pending_.insert(pending_.end(), {uint8_t(transparent ? unused_ : 0), 0x00});
    pending_.push_back(0x2C);
    put16(pending_, area.x);
    put16(pending_, area.y);
    put16(pending_, area.width);
    put16(pending_, area.height);
    pending_.push_back(0);  // no local table, not interlaced
}

void GifWriter::frame(int delayCs, const Rows& rows) {
    const Area whole{0, 0, width_, height_};
    frameHead(delayCs, whole, false);
    Appender sink{pending_};
    imageData(sink, whole, rows);
}

void GifWriter::frame(int delayCs, const Rows& rows, const Rows& previous) {
    if (!previous) {
        frame(delayCs, rows);
        return;
    }
    const auto w = static_cast<size_t>(width_);
    row_.resize(w);
    int top = height_, bottom = -1, left = width_, right = -1;
    for (int y = 0; y < height_; ++y) {
        std::copy_n(rows(y), w, row_.begin());
        const uint8_t* before = previous(y);
        int first = 0;
        while (first < width_ && ((row_[size_t(first)] ^ before[first]) & 3) == 0) ++first;
        if (first == width_) continue;
        int last = width_ - 1;
        while (((row_[size_t(last)] ^ before[last]) & 3) == 0) --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    // A frame the same as the one before still holds its time on screen: one
    // pixel, which shows as it was.
    const Area area = bottom < 0 ? Area{0, 0, 1, 1}
                                 : Area{left, top, right - left + 1, bottom - top + 1};
    // The area's pixels that stay as they were, as the unused index.
    const Rows masked = [&](int y) {
        std::copy_n(rows(y) + area.x, size_t(area.width), row_.begin() + area.x);
        const uint8_t* before = previous(y);
        for (int x = area.x; x < area.x + area.width; ++x)
            if (((row_[size_t(x)] ^ before[x]) & 3) == 0) row_[size_t(x)] = uint8_t(unused_);
        return row_.data();
    };
    bool transparent = false;
    if (unused_ >= 0) {
        Counter plain, clear;
        imageData(plain, area, rows);
        imageData(clear, area, masked);
        transparent = clear.bytes < plain.bytes;
    }
    frameHead(delayCs, area, transparent);
    Appender sink{pending_};
    imageData(sink, area, transparent ? masked : rows);
}

void GifWriter::frame(const cv::Mat& indices, int delayCs) {
    frame(delayCs, [&](int y) { return indices.ptr<uint8_t>(y); });
}

void GifWriter::frame(const cv::Mat& indices, const cv::Mat& previous, int delayCs) {
    frame(
        delayCs, [&](int y) { return indices.ptr<uint8_t>(y); },
        [&](int y) { return previous.ptr<uint8_t>(y); });
}

// LZW over the frame's indices. A code of a string is grown by one index per
// dictionary step; the width grows once the newest code needs another bit,
// and a full dictionary (4096 codes) starts over with a clear code.
template <class Sink>
void GifWriter::imageData(Sink& sink, const Area& area, const Rows& rowAt) {
    constexpr bool writing = std::is_same_v<Sink, Appender>;
    sink.put(uint8_t{kMinCodeSize});
    CodeWriter<Sink> codes(sink);
    static thread_local uint16_t next[4096][4];
    std::memset(next, 0, sizeof next);
    int width = kMinCodeSize + 1;
    uint32_t maxCode = kEnd;
    codes.write(kClear, width);
    int32_t current = -1;
    for (int y = 0; y < area.height; ++y) {
        const uint8_t* row = rowAt(area.y + y) + area.x;
        for (int x = 0; x < area.width; ++x) {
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
        if constexpr (writing) flushIfFull();
    }
    if (current >= 0) codes.write(static_cast<uint32_t>(current), width);
    // A clear first, so the end code's width is the starting one whatever the
    // reader's dictionary did with the last code.
    codes.write(kClear, width);
    codes.write(kEnd, kMinCodeSize + 1);
    codes.finish();
    if constexpr (writing) flushIfFull();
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
                              const GifPalette& palette, int unused) {
    if (frames.empty()) return {};
    std::ostringstream out;
    GifWriter gif(out);
    if (!gif.begin(frames[0].cols, frames[0].rows, palette, frames.size() > 1, unused)) return {};
    for (size_t i = 0; i < frames.size(); ++i) {
        const int delay = i < delaysCs.size() ? delaysCs[i] : 10;
        if (i == 0) {
            gif.frame(frames[i], delay);
        } else {
            gif.frame(frames[i], frames[i - 1], delay);
        }
    }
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
