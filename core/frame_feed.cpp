#include "core/frame_feed.h"

#include "types/rate.h"

#include <cmath>
#include <cstdint>

namespace {

// Times are compared to a microsecond: steps like 3 x 33.333 ms must meet a
// frame shown at 100 ms.
constexpr double kSlackMs = 1e-3;

// A gap longer than this is a broken time stamp, not a frame shown that long;
// the clock would otherwise repeat one frame for hours.
constexpr double kLongestShowMs = 3600.0 * 1000.0;

}  // namespace

FrameFeed::FrameFeed(FrameReader& reader, double probedRate, double startMs, bool oneToOne)
    : reader_(reader),
      probedRate_(probedRate),
      startMs_(startMs),
      timing_(reader.timing()),
      judging_(usableRate(probedRate) && !oneToOne) {}

bool FrameFeed::read(cv::Mat& frame, double& ms) { return reader_.read(frame, ms); }

// Reads the next source frame and, while the frames pass one by one, judges
// its distance from the frame on screen.
void FrameFeed::readAhead() {
    aheadValid_ = read(ahead_, aheadMs_);
    if (!aheadValid_ || !judging_ || clocked_) return;
    const double gap = aheadMs_ - currentMs_;
    if (!std::isfinite(gap) || gap <= 0) {
        // Times that stand still or run backwards say nothing about spacing.
        judging_ = false;
        return;
    }
    const double frameMs = 1000.0 / probedRate_;
    if (std::abs(gap - frameMs) > frameMs / 2) startClock();
}

void FrameFeed::startClock() {
    clocked_ = true;
    anchorMs_ = currentMs_;
    stepRate_ = 0;
    steps_ = 0;
}

bool FrameFeed::first(cv::Mat& frame) {
    if (!read(frame, currentMs_)) return false;
    firstMs_ = currentMs_;
    sourceFrames_ = 1;
    // Frames of delays that differ go by the clock from the first: the rate,
    // their average, would misplace every frame before an uneven gap showed,
    // and would not see a pause on the last.
    if (judging_ && timing_.unevenDelays) startClock();
    readAhead();
    if (clocked_) {
        frame.copyTo(current_);
        // The first frame was on screen before the range began (a start
        // between two frames far apart): the clock's steps count from the
        // start, not from when that frame came on.
        if (std::isfinite(startMs_) && startMs_ > anchorMs_) anchorMs_ = startMs_;
    }
    return true;
}

bool FrameFeed::next(cv::Mat& frame, double sourceRate, double outputRate) {
    if (!clocked_) {
        if (!aheadValid_) return false;
        cv::swap(frame, ahead_);
        previousMs_ = currentMs_;
        havePrevious_ = true;
        currentMs_ = aheadMs_;
        ++sourceFrames_;
        readAhead();
        // The frame that showed the uneven spacing is the clock's first step.
        if (clocked_) frame.copyTo(current_);
        return true;
    }

    // One step of the output clock, on the source's clock scaled by the rate
    // the user set against the probed one.
    const double rate = usableRate(outputRate) ? outputRate : probedRate_;
    const double scale = usableRate(sourceRate) ? sourceRate / probedRate_ : 1.0;
    const double stepRate = rate / scale;
    if (stepRate != stepRate_) {
        // A rate changed: go on from where the clock stands.
        if (stepRate_ != 0) anchorMs_ += steps_ * 1000.0 / stepRate_;
        stepRate_ = stepRate;
        steps_ = 0;
    }
    ++steps_;
    const double nowMs = anchorMs_ + steps_ * 1000.0 / stepRate;

    while (aheadValid_) {
        const double gap = aheadMs_ - currentMs_;
        const bool broken = !std::isfinite(gap) || gap <= 0 || gap > kLongestShowMs;
        if (!broken && aheadMs_ > nowMs + kSlackMs) break;
        previousMs_ = currentMs_;
        havePrevious_ = true;
        currentMs_ = aheadMs_;
        cv::swap(current_, ahead_);
        ++sourceFrames_;
        aheadValid_ = read(ahead_, aheadMs_);
    }
    if (!aheadValid_ && nowMs >= currentMs_ + lastShownMs() - kSlackMs) return false;
    current_.copyTo(frame);
    return true;
}

// The last frame is shown until the source's end where the source tells it
// (a GIF's last delay), else as long as the one before it was.
double FrameFeed::lastShownMs() const {
    const double ownMs = timing_.endMs - currentMs_;
    if (timing_.endMs > 0 && std::isfinite(ownMs) && ownMs > 0 && ownMs <= kLongestShowMs)
        return ownMs;
    const double lastGap = currentMs_ - previousMs_;
    if (havePrevious_ && std::isfinite(lastGap) && lastGap > 0 && lastGap <= kLongestShowMs)
        return lastGap;
    return 1000.0 / probedRate_;
}

uint32_t FrameFeed::shownUs(double sourceRate) const {
    const double scale =
        usableRate(sourceRate) && usableRate(probedRate_) ? probedRate_ / sourceRate : 1.0;
    const double endMs = aheadValid_ ? aheadMs_ : currentMs_ + lastShownMs();
    const double from = std::llround((currentMs_ - firstMs_) * 1000.0 * scale);
    const double to = std::llround((endMs - firstMs_) * 1000.0 * scale);
    // Times that stand still, run backwards or are broken show a frame for no time.
    if (!std::isfinite(from) || !std::isfinite(to) || to <= from) return 0;
    return static_cast<uint32_t>(std::min(to - from, double(UINT32_MAX)));
}
