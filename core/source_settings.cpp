/*
 * Turns a source's probe into settings, so that the editable rate, range and crop start out as the
 * whole source. probeSource fills the record through applyProbe only once the read has succeeded,
 * which is what leaves it unchanged on failure.
 */
#include "core/source_settings.h"

#include "core/settings_rules.h"
#include "source/source_capture.h"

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
    // The range now comes from the source, so it no longer counts as set by the user.
    s.startSet = false;
    s.endSet = false;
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
    // A cv::Mat assignment shares the pixels, which outlive the local probe through the caller's
    // reference.
    if (firstImage) *firstImage = probe->firstImage;
    return true;
}
