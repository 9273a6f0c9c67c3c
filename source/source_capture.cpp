#include "source/source_capture.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

std::string localSourcePath(const std::string& path) {
    if (path.empty()) return {};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) return {};
    // FFmpeg reads "name:" at the start of a path as a protocol (http:,
    // pipe:, concat:, ...); an absolute path starts with '/', which no
    // protocol name holds, so it always means the file.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::string() : absolute.string();
}

bool openSourceCapture(const std::string& path, cv::VideoCapture& capture) {
    const std::string local = localSourcePath(path);
    if (local.empty()) return false;
    try {
        // FFmpeg alone: the other backends of a stock OpenCV would take a name
        // like "frame001.png" for a numbered picture sequence, or hand the path
        // to GStreamer, and a run must read exactly what the probe read.
        return capture.open(local, cv::CAP_FFMPEG) && capture.isOpened();
    } catch (const cv::Exception&) {
        return false;
    }
}

bool sourceOpens(const std::string& path) {
    cv::VideoCapture capture;
    return openSourceCapture(path, capture);
}
