#include "source/shown_capture.h"

#include <cstring>

#include "source/ffmpeg_container.h"
#include "source/ffmpeg_reader.h"

namespace {

bool sameFrame(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type()) return false;
    const size_t row = a.cols * a.elemSize();
    for (int y = 0; y < a.rows; ++y) {
        if (std::memcmp(a.ptr(y), b.ptr(y), row) != 0) return false;
    }
    return true;
}

class ShownCapture : public SourceReader {
public:
    ShownCapture(std::unique_ptr<SourceReader> capture, const StreamShowing& showing,
                 std::unique_ptr<FfmpegReader> steady)
        : capture_(std::move(capture)),
          rate_(capture_->rate()),
          frameCount_(capture_->frameCount()),
          turn_(showing.turn),
          timing_(showing.timing),
          steady_(std::move(steady)) {}

    bool read(cv::Mat& frame, double& ms) override {
        if (!steady_) return readShown(frame, ms);
        if (handedOver_) return steady_->read(frame, ms);
        const bool more = readShown(frame, ms);
        double steadyMs = 0;
        const bool steadyMore = steady_->read(steadyFrame_, steadyMs);
        if (more == steadyMore && (!more || (ms == steadyMs && sameFrame(frame, steadyFrame_))))
            return more;
        // The capture parted from one thread's decoding: damage its frame
        // threads concealed in a way of their own. From this frame on the
        // direct reader's frames stand in for the capture's.
        handedOver_ = true;
        capture_->release();
        if (!steadyMore) {
            frame.release();
            return false;
        }
        steadyFrame_.copyTo(frame);
        ms = steadyMs;
        return true;
    }

    bool readShown(cv::Mat& frame, double& ms) {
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

    void seek(double ms) override {
        capture_->seek(ms);
        if (steady_) steady_->seek(ms);
    }
    // As the capture reported them, also once it has handed over.
    double rate() const override { return rate_; }
    double frameCount() const override { return frameCount_; }
    SourceTiming timing() const override { return timing_; }
    void release() override {
        capture_->release();
        if (steady_) steady_->release();
    }

private:
    std::unique_ptr<SourceReader> capture_;
    const double rate_, frameCount_;
    const DisplayTurn turn_;
    const SourceTiming timing_;
    // The direct reader over the same source, whose frames are the capture's
    // until damage; none when it does not open the source.
    std::unique_ptr<FfmpegReader> steady_;
    bool handedOver_ = false;
    cv::Mat coded_, steadyFrame_;
};

}  // namespace

std::unique_ptr<SourceReader> shownCapture(std::unique_ptr<SourceReader> capture,
                                           const std::string& path) {
    if (!capture) return nullptr;
    auto steady = std::make_unique<FfmpegReader>();
    if (!steady->open(path)) steady.reset();
    return std::make_unique<ShownCapture>(std::move(capture), fileShowing(path), std::move(steady));
}
