/*
 * Builds GIF files byte by byte from pictures of palette indices. gifBytes writes the header and
 * palette, then for each frame an optional delay block and the image data from putImage.
 * writeNumberedGif turns numberedFrame pictures into such indices, so GIF frames carry the same
 * readable numbers as the video clips.
 */
#include "tests/support/gif_fixture.h"

#include <algorithm>
#include <fstream>

#include "tests/support/clip_fixture.h"

namespace fixture {

namespace {

void putU16(std::vector<uint8_t>& b, int v) {
    // GIF stores the low byte first: 300 becomes 44, 1. Values must lie in 0..65535.
    b.push_back(static_cast<uint8_t>(v & 255));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void putImage(std::vector<uint8_t>& b, const cv::Mat& indices) {
    b.push_back(0x2C);  // image descriptor
    putU16(b, 0);
    putU16(b, 0);
    putU16(b, indices.cols);
    putU16(b, indices.rows);
    b.push_back(0);
    b.push_back(2);  // LZW minimum code size: clear = 4, end = 5
    std::vector<uint8_t> data;
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](uint32_t code) {
        // Codes fill each byte from its lowest bit, and fewer than 8 bits remain after each call.
        // Codes 4, 1, 0 give the byte 4 + (1 << 3) = 12 with one bit left over.
        bits |= code << count;
        count += 3;
        while (count >= 8) {
            data.push_back(static_cast<uint8_t>(bits & 255));
            bits >>= 8;
            count -= 8;
        }
    };
    int i = 0;
    for (int y = 0; y < indices.rows; ++y) {
        for (int x = 0; x < indices.cols; ++x, ++i) {
            // A clear empties the decoder's table. Two pixels add at most one entry, number 6,
            // well short of the point where codes grow to 4 bits. The count runs on across rows.
            if (i % 2 == 0) put(4);
            put(indices.at<uint8_t>(y, x) & 3);
        }
    }
    put(5);
    // The last byte is filled up with zero bits.
    if (count > 0) data.push_back(static_cast<uint8_t>(bits & 255));
    // Data goes out in blocks of at most 255 bytes, each after its length: 600 bytes become 255,
    // 255 and 90. The zero length below ends the image.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        b.push_back(static_cast<uint8_t>(n));
        b.insert(b.end(), data.begin() + at, data.begin() + at + n);
    }
    b.push_back(0);
}

}  // namespace

std::vector<uint8_t> gifBytes(const std::vector<cv::Mat>& frames,
                              const std::vector<int>& delaysCs) {
    std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a'};
    // The first frame sets the screen size, so frames must not be empty.
    putU16(b, frames.front().cols);
    putU16(b, frames.front().rows);
    b.insert(b.end(), {0x81, 0, 0});  // a global palette of 4 entries
    b.insert(b.end(), {0, 0, 0, 255, 255, 255, 128, 128, 128, 0, 0, 0});
    for (std::size_t f = 0; f < frames.size(); ++f) {
        if (f < delaysCs.size()) {
            // Graphic control: keep the frame in place, this delay, no transparency.
            b.insert(b.end(), {0x21, 0xF9, 0x04, 0x04});
            putU16(b, delaysCs[f]);
            b.insert(b.end(), {0, 0});
        }
        putImage(b, frames[f]);
    }
    b.push_back(0x3B);
    return b;
}

bool writeNumberedGif(const std::string& path, const std::vector<int>& delaysCs, cv::Size size) {
    std::vector<cv::Mat> frames;
    for (std::size_t i = 0; i < delaysCs.size(); ++i) {
        const cv::Mat bgr = numberedFrame(static_cast<int>(i) + 1, size);
        cv::Mat indices(size, CV_8UC1);
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const uint8_t v = bgr.at<cv::Vec3b>(y, x)[0];
                // numberedFrame draws only grays of 0, 255 and 128, so one channel is enough to
                // choose the index.
                indices.at<uint8_t>(y, x) = v == 0 ? 0 : v == 255 ? 1 : 2;
            }
        }
        frames.push_back(indices);
    }
    return writeBytes(path, gifBytes(frames, delaysCs));
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace fixture
