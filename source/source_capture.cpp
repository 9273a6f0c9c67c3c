#include "source/source_capture.h"

#include <sys/stat.h>

bool sourceKindOpenable(const std::string& path) {
    if (path.empty()) return false;
    // A path that is not there is left to FFmpeg to refuse.
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISBLK(st.st_mode);
}

bool openSourceCapture(const std::string& path, cv::VideoCapture& capture) {
    if (!sourceKindOpenable(path)) return false;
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
