#pragma once
// A source set to where a run's range starts: the frame on screen at the
// start time, as ffmpeg's -ss shows it.
//
// The capture's seek (SourceReader::seek) goes to the frame numbered by the
// time at the reported rate. Where the frames are evenly spaced that frame
// lies within a frame or so of the time, and it stays the start, so such a
// clip keeps the bytes it always gave. Where they are not (a clip that holds
// a picture for seconds, then runs at 25 frames a second), the numbered
// frame lies anywhere, even past the end; then the frames are sought by
// their times, from a frame before the time (SourceReader::seekBefore), so
// both decoders find the same frame: the last one shown at or before the
// time (the first, when none is).
#include <deque>
#include <memory>

#include "source/frame_reader.h"

class StartedSource : public FrameReader {
public:
    // Sets source to its frame on screen at ms (0: seek(0), as a run has
    // always done). The first frame may already be read here.
    StartedSource(std::unique_ptr<SourceReader> source, double ms);

    bool read(cv::Mat& frame, double& ms) override;
    double rate() const override { return source_->rate(); }
    double frameCount() const override { return source_->frameCount(); }
    SourceTiming timing() const override { return source_->timing(); }
    void release() override;

    SourceReader& source() { return *source_; }

    // The numbered frame lay too far from the time, so the start was sought
    // by the frames' times: the start's frame number is not known.
    bool soughtByTime() const { return soughtByTime_; }

    // Frames read from the source before a read asked for them, still held.
    size_t held() const { return pending_.size(); }

private:
    struct Frame {
        cv::Mat image;
        double ms = 0;
    };
    bool numberedRight(int64_t number, double frameMs) const;
    void seekByTime(double ms);

    std::unique_ptr<SourceReader> source_;
    const double rate_;          // as reported at the opening, by which the seek numbers
    std::deque<Frame> pending_;  // read before the first read asked for them
    bool soughtByTime_ = false;
};
