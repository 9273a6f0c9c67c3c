#pragma once
// A source read a few frames ahead on a thread of its own. Decoding is most of
// a run's work; read in the run's own rounds, the decoder would wait at every
// hand-over between the run's threads (and on a busy machine for the thread
// that is to take the frame to be scheduled). Ahead, it keeps decoding while
// the frames already read are placed, binarised and written.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <opencv2/core.hpp>
#include <thread>
#include <vector>

#include "source/frame_reader.h"

class ReadAhead : public FrameReader {
public:
    // Reads from source; until start(), on the caller's thread, frame by
    // frame, so the source may still be set up between reads.
    ReadAhead(FrameReader& source, size_t depth);
    ~ReadAhead() override;
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // From now on the source is read on the thread, up to depth frames ahead;
    // nothing else may touch the source until stop().
    void start();

    // Ends the thread (it finishes the frame it is reading); frames read
    // ahead are dropped. The source is the caller's again.
    void stop();

    // The frames in the source's order, each with its time, as the source
    // gives them. The buffer frame held before goes back to the thread for a
    // later frame when nothing else shares it.
    bool read(cv::Mat& frame, double& ms) override;

    // The source's figures; asked before start() (a decoder may update them
    // as it reads).
    double rate() const override { return source_.rate(); }
    double frameCount() const override { return source_.frameCount(); }
    // Fixed from the source's opening on, so asked at any time.
    SourceTiming timing() const override { return source_.timing(); }

    void release() override;

private:
    struct Frame {
        cv::Mat image;
        double ms = 0;
    };
    void readAll();

    FrameReader& source_;
    const size_t depth_;
    std::mutex mutex_;
    std::condition_variable filled_;   // a frame was queued, or the source ended
    std::condition_variable drained_;  // a frame was taken, or stop() was called
    std::deque<Frame> queue_;
    std::vector<cv::Mat> spare_;  // buffers handed back for reuse
    bool ended_ = false;
    bool quit_ = false;
    std::thread thread_;
};
