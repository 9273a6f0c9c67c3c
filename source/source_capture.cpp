#include "source/source_capture.h"

bool openSourceCapture(const std::string& path, cv::VideoCapture& capture) {
    if (path.empty()) return false;
    try {
        // FFmpeg alone: the other backends of a stock OpenCV would take a name
        // like "frame001.png" for a numbered picture sequence, or hand the path
        // to GStreamer, and a run must read exactly what the probe read.
        return capture.open(path, cv::CAP_FFMPEG) && capture.isOpened();
    } catch (const cv::Exception&) {
        return false;
    }
}

bool sourceOpens(const std::string& path) {
    cv::VideoCapture capture;
    return openSourceCapture(path, capture);
}
