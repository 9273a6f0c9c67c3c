#pragma once
// A source's frames one after another, whoever decodes them: FFmpeg's
// libraries directly (FfmpegReader) or OpenCV's video capture (CaptureReader,
// in the capture module, source/capture/), which delivers the same frames and
// times. The run's feed and the decode thread work with either.
#include <cstdint>
#include <string>

#include <opencv2/core.hpp>

// How long a source's frames are shown, beyond their times, and whether its
// length in frames is known.
struct SourceTiming {
    // When the last frame leaves the screen, on read's clock: the stream's
    // duration, which for a GIF is its delays summed, so that its last frame
    // is shown for its own delay. 0 when the source does not say.
    double endMs = 0;
    // The frames are shown for delays of their own that differ (a GIF, an
    // animated PNG): the rate reported is an average that times none of them.
    bool unevenDelays = false;
    // The stream's header states its frame count (an MP4's sample table, an
    // AVI's frame total), rather than its duration times its rate, which for
    // frames unevenly spaced counts frames the clip never had.
    bool countStated = false;
    // Frames the stream counts that its container marks never to be shown
    // (outside its edit list: an MP4 whose last frame lasts no time), which
    // no decoder gives out: the frames a source gives to its end are its
    // count less these.
    uint32_t unshownFrames = 0;
};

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

    // How long the frames are shown, where the source says more than their
    // times. Fixed once the source is open, so it may be asked while another
    // thread reads.
    virtual SourceTiming timing() const { return {}; }

    virtual void release() = 0;
};

// What the probe asks of a source besides its frames, as cv::VideoCapture::get
// reports it (unchecked).
enum class SourceFact : int {
    PositionFrames,  // CAP_PROP_POS_FRAMES: frames read so far
    FrameWidth,      // CAP_PROP_FRAME_WIDTH: of the frames read, turned by the display matrix
    FrameHeight,     // CAP_PROP_FRAME_HEIGHT
    Fourcc,          // CAP_PROP_FOURCC: the codec's four characters, packed; 0 when none
};

// A reader a run can set to its range's start and the probe can question.
class SourceReader : public FrameReader {
public:
    // Moves to the frame at ms as setting CAP_PROP_POS_MSEC does.
    virtual void seek(double ms) = 0;

    // Moves to a frame at or before ms (a key frame, or the first), from
    // which reads go on, in whichever way this reader finds one quickest; the
    // frames' numbers from there are not known. Unlike seek, it does not go
    // by numbers, which misplace frames unevenly spaced. By default the
    // start.
    virtual void seekBefore(double ms) {
        (void)ms;
        seek(0);
    }

    // 0 when the source does not say.
    virtual double fact(SourceFact which) const = 0;
};
