#pragma once
// The run's input frames, in the source's own time. Most sources show their
// frames evenly spaced, and the rate conversion counts them at the source rate;
// those frames pass through one by one, unchanged. Animated GIFs and
// variable-rate clips show frames for different times: once the feed sees two
// frames further apart (or closer) than half a frame from the probed rate, it
// switches to the clock and hands out one input per output frame, the source
// frame on screen at that moment, to be counted one to one. A GIF whose
// delays differ goes by the clock from its first frame. On the clock the last
// frame stays on screen until the source's end where the source tells it (a
// GIF's own last delay).
#include <cstdint>
#include <opencv2/core.hpp>

#include "source/frame_reader.h"

class FrameFeed {
public:
    // probedRate: the rate the container reports, against which spacing is
    // judged; 0 when unknown (the feed then never switches to the clock).
    // startMs: the range's start, on the source's clock; the frame on screen
    // there may have come on earlier, and the clock counts from the start.
    // oneToOne: every source frame passes one by one, never by the clock,
    // each with the time it is shown (shownUs).
    FrameFeed(FrameReader& reader, double probedRate, double startMs = 0, bool oneToOne = false);

    // Reads the first frame (and the one after it, to judge the spacing).
    // False when the source yields no frame.
    bool first(cv::Mat& frame);

    // The next input frame; false at the end of the source. sourceRate scales
    // the source's clock when the user set another rate than the probed one;
    // outputRate spaces the clock's steps.
    bool next(cv::Mat& frame, double sourceRate, double outputRate);

    // The input last handed out is a step of the clock: count it one to one.
    bool clocked() const { return clocked_; }

    // The number (from 1) of the source frame behind the input last handed out.
    uint32_t sourceFrames() const { return sourceFrames_; }

    // The source frames read so far, the one read ahead included.
    uint32_t framesRead() const { return sourceFrames_ + (aheadValid_ ? 1u : 0u); }

    // Passing one by one: how long the frame last handed out is shown, in
    // microseconds of the source's clock scaled by sourceRate against the
    // probed rate. Each frame's time is the difference of its start and end
    // rounded to the microsecond from the first frame, so the times add up
    // to the clip's exactly.
    uint32_t shownUs(double sourceRate) const;

private:
    bool read(cv::Mat& frame, double& ms);
    void readAhead();
    void startClock();
    double lastShownMs() const;

    FrameReader& reader_;
    const double probedRate_;
    const double startMs_;
    const SourceTiming timing_;
    bool clocked_ = false;
    bool judging_;  // off once the source's times run backwards or stand still
    uint32_t sourceFrames_ = 0;

    cv::Mat ahead_;  // the next source frame, when aheadValid_
    bool aheadValid_ = false;
    double aheadMs_ = 0;

    double firstMs_ = 0;     // presentation time of the first frame
    double currentMs_ = 0;   // presentation time of the frame on screen
    double previousMs_ = 0;  // and of the one before it (for the last one's length)
    bool havePrevious_ = false;

    // Clock mode: the frame on screen, and the steps taken since the anchor.
    cv::Mat current_;
    double anchorMs_ = 0;  // scaled time of the first step at the current rate
    double stepRate_ = 0;
    uint64_t steps_ = 0;
};
