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
#include "tests/support/gif_fixture.h"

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

// A still GIF: the half-dark picture in the hand-made GIF of the fixtures.
inline std::vector<uint8_t> halfDarkGif(int width, int height) {
    cv::Mat indices(height, width, CV_8UC1, cv::Scalar(1));
    indices(cv::Rect(0, 0, width / 2, height)).setTo(0);
    return fixture::gifBytes({indices}, {});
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
