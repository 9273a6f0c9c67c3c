#pragma once
// Clips encoded with FFmpeg's own encoders, for sizes and layouts OpenCV's
// video writer does not make (it rounds 641 x 361 down to 640 x 360 and
// writes no B-frames): odd sizes, 4:2:2 and 4:4:4, frames out of order.
#include <opencv2/core.hpp>
#include <string>

namespace fixture {

struct EncodedClip {
    const char* encoder;      // FFmpeg's name: "mjpeg", "mpeg4", "libx264", "ffv1", ...
    const char* pixelFormat;  // FFmpeg's name: "yuv420p", "yuvj422p", ...
    cv::Size size;
    int bFrames;  // 0: frames in order
};

// Writes frames 1..count of movingFrame at fps into path (the container
// follows the extension). False when this FFmpeg lacks the encoder or it
// refuses the format or size.
bool writeEncodedClip(const std::string& path, const EncodedClip& clip, int count, int fps);

// Copies the clip at from into a QuickTime file at to whose video stream
// carries a display matrix turned by degrees (counter-clockwise, as FFmpeg
// counts), the way phones mark clips filmed upright. False when it fails.
bool remuxTurned(const std::string& from, const std::string& to, double degrees);

}  // namespace fixture
