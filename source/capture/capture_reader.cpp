#include "source/capture/capture_reader.h"

#include "source/source_path.h"

namespace {

// The one place the capture's exceptions stop: OpenCV throws cv::Exception
// from a damaged file or a backend that gives up, and the reader's callers
// take a failure (fallback) instead.
template <typename Call, typename Value>
Value guarded(Call call, Value fallback) {
    try {
        return call();
    } catch (const cv::Exception&) {
        return fallback;
    }
}

}  // namespace

bool openSourceCapture(const std::string& path, cv::VideoCapture& capture) {
    const std::string local = localSourcePath(path);
    if (local.empty()) return false;
    return guarded(
        [&] {
            // FFmpeg alone: the other backends of a stock OpenCV would take a
            // name like "frame001.png" for a numbered picture sequence, or hand
            // the path to GStreamer, and a run must read exactly what the probe read.
            if (!capture.open(local, cv::CAP_FFMPEG) || !capture.isOpened()) return false;
            // Frames as coded, and their sides with them: OpenCV 4.6 turns a
            // display matrix's quarter turn the wrong way round, so the core
            // turns them (source/shown_capture.h).
            capture.set(cv::CAP_PROP_ORIENTATION_AUTO, 0);
            return true;
        },
        false);
}

bool CaptureReader::open(const std::string& path) { return openSourceCapture(path, capture_); }

void CaptureReader::seek(double ms) {
    guarded([&] { return capture_.set(cv::CAP_PROP_POS_MSEC, ms); }, false);
}

bool CaptureReader::read(cv::Mat& frame, double& ms) {
    const bool got = guarded(
        [&] {
            if (!capture_.read(frame) || frame.empty()) return false;
            ms = capture_.get(cv::CAP_PROP_POS_MSEC);
            return true;
        },
        false);
    if (!got) frame.release();
    return got;
}

double CaptureReader::property(int id) const {
    return guarded([&] { return capture_.get(id); }, 0.0);
}

double CaptureReader::rate() const { return property(cv::CAP_PROP_FPS); }

double CaptureReader::frameCount() const { return property(cv::CAP_PROP_FRAME_COUNT); }

double CaptureReader::fact(SourceFact which) const {
    switch (which) {
        case SourceFact::PositionFrames:
            return property(cv::CAP_PROP_POS_FRAMES);
        case SourceFact::FrameWidth:
            return property(cv::CAP_PROP_FRAME_WIDTH);
        case SourceFact::FrameHeight:
            return property(cv::CAP_PROP_FRAME_HEIGHT);
        case SourceFact::Fourcc:
            return property(cv::CAP_PROP_FOURCC);
    }
    return 0;
}

void CaptureReader::release() { capture_.release(); }
