#include "source/probe.h"

#include <cmath>
#include <limits>

#include "core/settings_rules.h"
#include "source/source_capture.h"

namespace {

// A capture property as a count: unknown (0) when it is negative, not finite
// or beyond what the settings can hold. The check comes before the conversion,
// which would be undefined for such values; a still JPEG, for one, reports a
// frame count of about -9.2e18.
uint32_t countProperty(double v) {
    if (!std::isfinite(v) || v < 0 || v > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<uint32_t>(v);
}

double rateProperty(double v) { return std::isfinite(v) && v > 0 ? v : 0.0; }

}  // namespace

std::optional<SourceProbe> readSource(const std::string& path) {
    cv::VideoCapture capture;
    if (!openSourceCapture(path, capture)) return std::nullopt;
    try {
        SourceProbe probe;
        if (!capture.read(probe.firstImage) || probe.firstImage.empty()) return std::nullopt;
        probe.rate = rateProperty(capture.get(cv::CAP_PROP_FPS));
        // The capture stands after the frame it has just read, so the first
        // frame's own position is one less.
        probe.firstFrame = countProperty(capture.get(cv::CAP_PROP_POS_FRAMES) - 1);
        probe.frameCount = countProperty(capture.get(cv::CAP_PROP_FRAME_COUNT));
        probe.width = countProperty(capture.get(cv::CAP_PROP_FRAME_WIDTH));
        probe.height = countProperty(capture.get(cv::CAP_PROP_FRAME_HEIGHT));
        return probe;
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

void applyProbe(WindowSettings& s, const SourceProbe& probe) {
    s.probedRate = probe.rate;
    s.firstFrame = probe.firstFrame;
    s.frameCount = static_cast<int32_t>(probe.frameCount);
    s.sourceWidth = probe.width;
    s.sourceHeight = probe.height;
    s.sourceRate = probe.rate;
    s.startTimeText = secondsText(probe.firstFrame, probe.rate);
    s.endTimeText = secondsText(probe.frameCount, probe.rate);
    s.startFrame = probe.firstFrame;
    s.endFrame = probe.frameCount;
    s.cropX = 0;
    s.cropY = 0;
    s.cropWidth = probe.width;
    s.cropHeight = probe.height;
}

bool probeSource(const std::string& path, bool load, WindowSettings& s, cv::Mat* firstImage) {
    if (!load) return sourceOpens(path);
    std::optional<SourceProbe> probe = readSource(path);
    if (!probe) return false;
    applyProbe(s, *probe);
    if (firstImage) *firstImage = probe->firstImage;
    return true;
}
