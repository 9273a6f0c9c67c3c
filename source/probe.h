#pragma once
// Probing a source: its rate, first frame position, frame count and size, and
// its first frame for the preview panes, then the window settings that follow.
#include <cstdint>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "core/window_settings.h"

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

// The settings a probe gives: the probed values, the source rate and the time
// range set to the whole source (with its times shown), the crop set to the
// whole frame. The paths, the check boxes and the enabled flags stay.
void applyProbe(WindowSettings& s, const SourceProbe& probe);

// With load false: whether the source opens. With load true it also reads the
// source into the settings and, when firstImage is given, hands over the first
// frame for the panes. False, with nothing changed, when the source does not
// open or (with load) yields no first frame.
bool probeSource(const std::string& path, bool load, WindowSettings& s,
                 cv::Mat* firstImage = nullptr);
