/*
 * Reads a source through OpenCV's capture and turns a cv::Exception from a seek, a read or a
 * property query into an ordinary outcome: position as the capture left it, false, or 0.
 */
#include "source/frame_reader.h"

#include "source/source_capture.h"

bool CaptureReader::open(const std::string& path) { return openSourceCapture(path, capture_); }

void CaptureReader::seek(double ms) {
    try {
        capture_.set(cv::CAP_PROP_POS_MSEC, ms);
    } catch (const cv::Exception&) {
    }
}

bool CaptureReader::read(cv::Mat& frame, double& ms) {
    try {
        if (!capture_.read(frame) || frame.empty()) return false;
        ms = capture_.get(cv::CAP_PROP_POS_MSEC);
        return true;
    } catch (const cv::Exception&) {
        // The exception may leave pixels behind, and false must come with an empty frame.
        frame.release();
        return false;
    }
}

double CaptureReader::property(int id) const {
    try {
        return capture_.get(id);
    } catch (const cv::Exception&) {
        return 0;
    }
}

double CaptureReader::rate() const { return property(cv::CAP_PROP_FPS); }

double CaptureReader::frameCount() const { return property(cv::CAP_PROP_FRAME_COUNT); }

void CaptureReader::release() { capture_.release(); }
