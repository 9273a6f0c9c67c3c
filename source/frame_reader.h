#pragma once
// A source's frames one after another, whoever decodes them: OpenCV's video
// capture (CaptureReader) or FFmpeg's libraries directly (FfmpegReader, which
// delivers the same frames and times). The run's feed and the decode thread
// work with either.
#include <string>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

class FrameReader {
public:
    virtual ~FrameReader() = default;

    // The next frame and its presentation time in milliseconds (0 when the
    // source gives none). False, with frame empty, at the end of the source or
    // when the frame cannot be read; never throws.
    virtual bool read(cv::Mat& frame, double& ms) = 0;

    // The rate the container reports, as OpenCV's CAP_PROP_FPS gives it
    // (unchecked: it may be 0 or absurd).
    virtual double rate() const = 0;

    // The frame count the container reports, as CAP_PROP_FRAME_COUNT gives it
    // (unchecked).
    virtual double frameCount() const = 0;

    virtual void release() = 0;
};

// OpenCV's FFmpeg capture behind the reader interface.
class CaptureReader : public FrameReader {
public:
    // Opens path as openSourceCapture does; false when it does not open.
    bool open(const std::string& path);

    // Moves to the frame at ms as CAP_PROP_POS_MSEC does.
    void seek(double ms);

    bool read(cv::Mat& frame, double& ms) override;
    double rate() const override;
    double frameCount() const override;
    void release() override;

    cv::VideoCapture& capture() { return capture_; }

private:
    double property(int id) const;

    cv::VideoCapture capture_;
};
