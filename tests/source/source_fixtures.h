#pragma once
// Source files made by the tests themselves: clips written with OpenCV's video
// writer, still pictures, a hand-made GIF, and files that are no source at all.
// Every picture is dark on its left half and light on its right, so a test can
// tell that the first frame really is the file's.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "tests/support/clip_fixture.h"

namespace fixtures {

using TempDir = fixture::TempDir;

// Dark left half, light right half.
inline cv::Mat halfDarkPicture(int width, int height) {
    cv::Mat picture(height, width, CV_8UC3, cv::Scalar(0, 0, 0));
    picture(cv::Rect(width / 2, 0, width - width / 2, height)).setTo(cv::Scalar(255, 255, 255));
    return picture;
}

// An MJPG clip in AVI; the first frame is the half-dark picture, the rest gray.
inline bool writeClip(const std::string& path, int frames, double fps, int width = 64,
                      int height = 48) {
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps,
                           cv::Size(width, height));
    if (!writer.isOpened()) return false;
    for (int i = 0; i < frames; ++i) {
        writer.write(i == 0 ? halfDarkPicture(width, height)
                            : cv::Mat(height, width, CV_8UC3, cv::Scalar::all(128)));
    }
    return true;
}

inline bool writeStill(const std::string& path, int width = 64, int height = 48) {
    return cv::imwrite(path, halfDarkPicture(width, height));
}

// OpenCV writes no GIF, so this one is put together by hand: a two-colour
// palette (black, white) and LZW codes of 3 bits, with a clear code before
// every second pixel so the code width never grows.
inline std::vector<uint8_t> halfDarkGif(int width, int height) {
    std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a'};
    auto u16 = [&](int v) {
        b.push_back(static_cast<uint8_t>(v & 255));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    u16(width);
    u16(height);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});  // 2-entry global palette
    b.push_back(0x2C);                                        // image descriptor
    u16(0);
    u16(0);
    u16(width);
    u16(height);
    b.push_back(0);
    b.push_back(2);  // LZW minimum code size: clear = 4, end = 5
    std::vector<uint8_t> data;
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](uint32_t code) {
        bits |= code << count;
        count += 3;
        while (count >= 8) {
            data.push_back(static_cast<uint8_t>(bits & 255));
            bits >>= 8;
            count -= 8;
        }
    };
    int i = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, ++i) {
            if (i % 2 == 0) put(4);
            put(x < width / 2 ? 0 : 1);
        }
    }
    put(5);
    if (count > 0) data.push_back(static_cast<uint8_t>(bits & 255));
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        b.push_back(static_cast<uint8_t>(n));
        b.insert(b.end(), data.begin() + at, data.begin() + at + n);
    }
    b.push_back(0);
    b.push_back(0x3B);
    return b;
}

inline bool writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

inline bool writeGif(const std::string& path, int width = 64, int height = 48) {
    const std::vector<uint8_t> bytes = halfDarkGif(width, height);
    return writeBytes(path, std::string(bytes.begin(), bytes.end()));
}

// True when image is the half-dark picture (within the losses of JPEG).
inline bool isHalfDark(const cv::Mat& image, int width, int height) {
    if (image.cols != width || image.rows != height || image.type() != CV_8UC3) return false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Leave the columns next to the edge out: compression blurs them.
            if (x >= width / 2 - 4 && x < width / 2 + 4) continue;
            const cv::Vec3b p = image.at<cv::Vec3b>(y, x);
            const bool dark = x < width / 2;
            for (int c = 0; c < 3; ++c) {
                if (dark ? p[c] > 40 : p[c] < 215) return false;
            }
        }
    }
    return true;
}

}  // namespace fixtures
