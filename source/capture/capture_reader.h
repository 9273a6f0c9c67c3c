#pragma once
// OpenCV's FFmpeg capture behind the reader interface. Built into the capture
// module (glyphex-capture.so), which the core loads only when it needs the
// capture, and into the tests, which hold the direct reader to it. Its frames
// are as coded; the core shows them turned (source/shown_capture.h).
//
// A damaged clip decodes here in OpenCV's own way: OpenCV 4.6 offers no way
// to set its decoder's threads, and its frame threads conceal damage
// differently from run to run. The direct reader does not (source/ffmpeg_reader.h).
#include <string>

#include <opencv2/videoio.hpp>

#include "source/frame_reader.h"

// Opens path (UTF-8; non-ASCII names work) through the FFmpeg backend, which
// reads the videos and the still pictures (JPEG, PNG, BMP, GIF) alike, with
// its turning by the display matrix off: frames and sides as coded. False
// when it does not open, or is not a file (a named pipe would block); never
// throws.
bool openSourceCapture(const std::string& path, cv::VideoCapture& capture);

class CaptureReader : public SourceReader {
public:
    // Opens path as openSourceCapture does; false when it does not open.
    bool open(const std::string& path);

    void seek(double ms) override;
    bool read(cv::Mat& frame, double& ms) override;
    double rate() const override;
    double frameCount() const override;
    double fact(SourceFact which) const override;
    void release() override;

    cv::VideoCapture& capture() { return capture_; }

private:
    double property(int id) const;

    cv::VideoCapture capture_;
};
