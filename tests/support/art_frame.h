#pragma once
// One-bit test frames written as ASCII art: '#' is a dark pixel (0), any other
// character a light one (255).
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace fixture {

inline cv::Mat frameFromArt(const std::vector<std::string>& rows) {
    cv::Mat m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()), CV_8UC1);
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x) m.at<uint8_t>(y, x) = rows[y][x] == '#' ? 0 : 255;
    return m;
}

}  // namespace fixture
