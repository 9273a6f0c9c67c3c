#pragma once
// Clips encoded with FFmpeg's own encoders, for sizes and layouts OpenCV's
// video writer does not make (it rounds 641 x 361 down to 640 x 360 and
// writes no B-frames): odd sizes, 4:2:2 and 4:4:4, frames out of order.
#include <array>
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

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

// The same with frames 1..count of numberedFrame, so each frame read tells
// which one it is.
bool writeNumberedEncodedClip(const std::string& path, const EncodedClip& clip, int count,
                              int fps);

// Frames 1..timesMs.size() of numberedFrame (so a run's output traces back
// to them), each shown from its own time in milliseconds (rising): a clip
// whose frames are not evenly spaced, as a phone or a screen recorder writes
// when the picture stands still.
// nominalFps: the rate the stream's header gives (a Matroska file's default
// frame duration); 0 for none, so the container works one out.
bool writeTimedClip(const std::string& path, const EncodedClip& clip,
                    const std::vector<int64_t>& timesMs, int nominalFps = 0);

// Overwrites every stride-th byte of the middle half of the file at path,
// each with a value of its own place (so the same damage every time): a clip
// the decoder reads with damage it conceals. False when it cannot.
bool damageMiddle(const std::string& path, size_t stride);

// Overwrites length bytes of the file at path from at (a fraction of its
// size) with a burst of noise drawn from seed: a block of a disk or a
// download gone bad. Noise often reads as a valid end of a slice, so the
// decoder conceals the rest of the frame without reporting an error.
bool damageBurst(const std::string& path, double at, size_t length, uint32_t seed);

// Clips of parts encoded one after another (count frames each, at fps), their
// bytes joined: a stream whose picture size changes where a part's does. For
// containers read as a byte stream (".ts", ".h264"). The parts stay beside it
// as partPath(path, i). False when a part cannot be written.
bool writeJoinedClip(const std::string& path, const std::vector<EncodedClip>& parts, int count,
                     int fps);
std::string partPath(const std::string& path, size_t part);

// A display matrix as libavutil/display.h lays it out.
using DisplayMatrix = std::array<int32_t, 9>;

// The matrix that has a clip shown turned clockwise by degrees
// (av_display_rotation_set), then mirrored as asked (av_display_matrix_flip).
// ffmpeg's -metadata:s:v rotate=90 writes the one of 90, the mark of a phone
// filming upright, which av_display_rotation_get reads as -90.
DisplayMatrix turningMatrix(double degrees, bool mirrorLeftRight = false,
                            bool mirrorUpDown = false);

// Copies the clip at from into a QuickTime file at to whose video stream
// carries matrix. False when it fails.
bool remuxWithMatrix(const std::string& from, const std::string& to, const DisplayMatrix& matrix);

// The same with turningMatrix(degrees).
bool remuxTurned(const std::string& from, const std::string& to, double degrees);

}  // namespace fixture
