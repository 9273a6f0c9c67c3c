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
    if (!(ms > 0) || !usableRate(rate_)) return;
    // The number the seek went to, as the seek rounds it.
    const double exact = ms / 1000.0 * rate_ + 0.5;
    if (!(exact < 9.0e15)) return;
    const auto number = static_cast<int64_t>(exact);
    Frame landed;
    if (source_->read(landed.image, landed.ms)) {
        if (numberedRight(number, landed.ms)) {
            pending_.push_back(std::move(landed));
            return;
        }
    } else if (number >= int64_t(source_->frameCount()) || source_->timing().countStated) {
        // Numbered past the end: an evenly spaced clip's last half frame (the
        // seek rounds to the nearest number), or the start of one cut short
        // of the count its header states; neither has a frame there. Only a
        // count made of the duration times a rate that overstates the frames
        // (frames far apart) runs off the end inside it.
        source_->seek(ms);
        return;
    }
    soughtByTime_ = true;
    seekByTime(ms);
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

// From a frame at or before ms, read on to the frame on screen at ms: the
// direct reader seeks to a key frame by its time; the capture, which seeks
// only by number, reads from the start.
void StartedSource::seekByTime(double ms) {
    source_->seekBefore(ms);
    Frame shown;
    bool found = source_->read(shown.image, shown.ms);
    if (found && !shownBy(shown.ms, ms)) {
        // The demuxer's key frame lay past ms: from the start.
        source_->seek(0);
        found = source_->read(shown.image, shown.ms);
    }
    if (!found) return;
    if (!shownBy(shown.ms, ms)) {
        // Nothing is on screen yet at ms: the first frame starts.
        pending_.push_back(std::move(shown));
        return;
    }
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
