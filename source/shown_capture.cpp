#include "source/shown_capture.h"

#include "source/ffmpeg_container.h"

namespace {

class ShownCapture : public SourceReader {
public:
    ShownCapture(std::unique_ptr<SourceReader> capture, const StreamShowing& showing)
        : capture_(std::move(capture)), turn_(showing.turn), timing_(showing.timing) {}

    bool read(cv::Mat& frame, double& ms) override {
        if (turn_ == DisplayTurn::None) return capture_->read(frame, ms);
        // Decoded into a buffer of its own, so the frame turned never shares
        // pixels with the one read.
        if (!capture_->read(coded_, ms)) {
            frame.release();
            return false;
        }
        turnFrame(coded_, frame, turn_);
        return true;
    }

    double fact(SourceFact which) const override {
        if (swapsSides(turn_)) {
            if (which == SourceFact::FrameWidth)
                which = SourceFact::FrameHeight;
            else if (which == SourceFact::FrameHeight)
                which = SourceFact::FrameWidth;
        }
        return capture_->fact(which);
    }

    void seek(double ms) override { capture_->seek(ms); }
    double rate() const override { return capture_->rate(); }
    double frameCount() const override { return capture_->frameCount(); }
    SourceTiming timing() const override { return timing_; }
    void release() override { capture_->release(); }

private:
    std::unique_ptr<SourceReader> capture_;
    const DisplayTurn turn_;
    const SourceTiming timing_;
    cv::Mat coded_;
};

}  // namespace

std::unique_ptr<SourceReader> shownCapture(std::unique_ptr<SourceReader> capture,
                                           const std::string& path) {
    if (!capture) return nullptr;
    return std::make_unique<ShownCapture>(std::move(capture), fileShowing(path));
}
