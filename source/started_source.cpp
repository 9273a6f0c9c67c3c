#include "source/started_source.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "types/rate.h"

namespace {

// Times are compared to a microsecond, as the run's feed compares them: a
// frame at 100 ms is on screen at 3 x 33.333 ms.
constexpr double kSlackMs = 1e-3;

bool shownBy(double frameMs, double ms) { return frameMs <= ms + kSlackMs; }

}  // namespace

StartedSource::StartedSource(std::unique_ptr<SourceReader> source, double ms)
    : source_(std::move(source)), rate_(source_->rate()) {
    source_->seek(ms);
    const double rate = rate_;
    if (!(ms > 0) || !usableRate(rate)) return;
    // The number the seek went to, as the seek rounds it.
    const double exact = ms / 1000.0 * rate + 0.5;
    if (!(exact < 9.0e15)) return;
    const auto number = static_cast<int64_t>(exact);
    Frame landed;
    const bool found = source_->read(landed.image, landed.ms);
    if (found && numberedRight(number, landed.ms)) {
        pending_.push_back(std::move(landed));
        return;
    }
    if (!found) {
        // Numbered past the end. So an evenly spaced clip's last half frame
        // (the seek rounds to the nearest number) and the start of one cut
        // short, and they stay without a frame; the numbering of frames far
        // apart can run off the end too. An earlier number tells which.
        Frame earlier;
        int64_t before = number / 2;
        while (before > 0 && !land(before, earlier)) before /= 2;
        if (before == 0 || numberedRight(before, earlier.ms)) {
            source_->seek(ms);
            return;
        }
    }
    soughtByTime_ = true;
    seekByTime(ms, number, found, landed);
}

// Whether the frame that seeking to number found, at frameMs, lies within a
// frame and a half of the number's time. The capture's seek lands a frame
// late in places where B-frames reorder an evenly spaced clip (MP4, in a
// sweep over every number: never further), and such a clip keeps the start
// it always had. A source that gives no times says nothing against its
// numbering.
bool StartedSource::numberedRight(int64_t number, double frameMs) const {
    if (!(std::isfinite(frameMs) && frameMs > 0)) return true;
    return std::abs(frameMs - double(number) * 1000.0 / rate_) <= 1500.0 / rate_;
}

// Seeks to frame number and reads it; false when there is none.
bool StartedSource::land(int64_t number, Frame& frame) {
    source_->seek(double(number) * 1000.0 / rate_);
    return source_->read(frame.image, frame.ms);
}

// The numbers are searched for the last whose frame is on screen at ms (the
// frames' times grow with their numbers), then read on from there to the
// frame on screen: a few seeks, each decoding from a key frame, and no
// decoding of the whole clip up to the start.
void StartedSource::seekByTime(double ms, int64_t number, bool found, const Frame& landed) {
    int64_t low = -1, high = -1;  // shown by ms / not (or no frame)
    double lowMs = 0;
    if (found && shownBy(landed.ms, ms)) {
        low = number;
        lowMs = landed.ms;
    } else {
        high = number;
    }
    Frame frame;
    if (high < 0) {
        // Landed early: farther and farther on, until past ms or the end.
        for (int64_t step = std::max<int64_t>(16, low); high < 0; step *= 2) {
            const int64_t next = low + step;
            if (!land(next, frame) || !shownBy(frame.ms, ms) || step > (int64_t{1} << 40)) {
                high = next;
            } else if (frame.ms <= lowMs) {
                high = next;  // the times no longer grow: read on from low
            } else {
                low = next;
                lowMs = frame.ms;
            }
        }
    }
    if (low < 0) {
        if (!land(0, frame)) return;
        if (!shownBy(frame.ms, ms)) {
            // Nothing is on screen yet at ms: the first frame starts.
            pending_.push_back(std::move(frame));
            return;
        }
        low = 0;
    }
    while (high - low > 1) {
        const int64_t middle = low + (high - low) / 2;
        if (land(middle, frame) && shownBy(frame.ms, ms)) {
            low = middle;
        } else {
            high = middle;
        }
    }
    Frame shown;
    if (!land(low, shown)) return;
    for (;;) {
        Frame next;
        if (!source_->read(next.image, next.ms)) {
            pending_.push_back(std::move(shown));
            return;
        }
        if (!shownBy(next.ms, ms) || !(next.ms > shown.ms)) {
            pending_.push_back(std::move(shown));
            pending_.push_back(std::move(next));
            return;
        }
        shown = std::move(next);
    }
}

bool StartedSource::read(cv::Mat& frame, double& ms) {
    if (pending_.empty()) return source_->read(frame, ms);
    frame = std::move(pending_.front().image);
    ms = pending_.front().ms;
    pending_.pop_front();
    return true;
}

void StartedSource::release() {
    pending_.clear();
    source_->release();
}
