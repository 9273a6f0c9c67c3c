/*
 * Builds small images from values, a level or a seed, and compares or draws results, so that tests
 * can state their expectations exactly.
 */
#pragma once
// Small frames drawn in code for the imaging tests.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

namespace fixtures {

// A BGR frame whose gray conversion gives back exactly these values.
inline cv::Mat bgrOfGray(const cv::Mat& gray) {
    cv::Mat bgr;
    cv::cvtColor(gray, bgr, cv::COLOR_GRAY2BGR);
    return bgr;
}

// The outer list holds the rows. The first row sets the width, so there must be at least one row
// and none may be shorter than the first.
inline cv::Mat grayOf(const std::vector<std::vector<int>>& rows) {
    cv::Mat m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()), CV_8UC1);
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x) m.at<uint8_t>(y, x) = static_cast<uint8_t>(rows[y][x]);
    return m;
}

inline cv::Mat uniformBgr(int width, int height, int value) {
    return cv::Mat(height, width, CV_8UC3, cv::Scalar::all(value));
}

inline cv::Mat randomImage(int width, int height, int type, uint64_t seed) {
    cv::Mat m(height, width, type);
    // A fixed seed gives the same pixels on every run. The upper bound 256 is excluded, so bytes
    // cover 0 to 255.
    cv::RNG rng(seed);
    rng.fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

// '#' for 0 (dark), '.' for 255 (light), '?' for anything else.
inline std::vector<std::string> artOf(const cv::Mat& binary) {
    std::vector<std::string> rows;
    for (int y = 0; y < binary.rows; ++y) {
        std::string row;
        for (int x = 0; x < binary.cols; ++x) {
            const uint8_t v = binary.at<uint8_t>(y, x);
            row += v == 0 ? '#' : v == 255 ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

inline bool sameImage(const cv::Mat& a, const cv::Mat& b) {
    // Size and type are compared first because cv::norm raises an error when they differ.
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// Expects one 8-bit channel; an empty image passes.
inline bool onlyZeroOr255(const cv::Mat& binary) {
    for (int y = 0; y < binary.rows; ++y)
        for (int x = 0; x < binary.cols; ++x) {
            const uint8_t v = binary.at<uint8_t>(y, x);
            if (v != 0 && v != 255) return false;
        }
    return true;
}

}  // namespace fixtures
