#pragma once
// The two preview pane images. The window owns them; the encode thread draws
// into them and the window paints from them, each under the mutex, so a paint
// never shows a half-written frame.
#include <mutex>
#include <opencv2/core.hpp>

struct PaneImages {
    std::mutex mutex;
    cv::Mat input;   // 8-bit, 3 channels, the source pane's size
    cv::Mat output;  // 8-bit, 1 channel, the result pane's size
    // The latest output frame itself, at the output's size (8-bit, 1 channel,
    // as written): what the result pane draws pixel for panel pixel.
    cv::Mat frame;
};
