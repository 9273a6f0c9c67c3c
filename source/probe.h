#pragma once
// Probing a source: its rate, first frame position, frame count and size, and
// its first frame for the preview panes.
#include <cstdint>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

struct SourceProbe {
    double rate = 0.0;        // frames per second; 0 when unknown
    uint32_t firstFrame = 0;  // position of the first frame
    uint32_t frameCount = 0;  // 0 when unknown (a still picture)
    uint32_t width = 0;
    uint32_t height = 0;
    cv::Mat firstImage;  // the first frame, 8-bit BGR
};

// Opens path, reads its first frame and its properties, and releases it.
// Nothing when the file does not open or yields no first frame.
std::optional<SourceProbe> readSource(const std::string& path);
