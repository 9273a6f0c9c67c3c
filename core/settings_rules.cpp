#include "core/settings_rules.h"

#include "types/rate.h"

#include <cmath>

#include "core/settings_schema.h"
#include "core/settings_text.h"

namespace {

// Whole frames from seconds x rate, truncated. The product is held to the
// 32-bit range before the conversion: a negative or NaN product (a typed "-3")
// gives 0 and a huge one the largest frame, so no typed text reaches an
// undefined conversion; the range checks that follow clamp both anyway.
uint32_t framesAt(double seconds, double rate) {
    const double f = std::trunc(seconds * rate);
    if (!(f > 0)) return 0;
    if (f >= 4294967295.0) return 4294967295u;
    return static_cast<uint32_t>(f);
}

// A NaN rate (strtod reads "nan") counts as below 0: it would reach the rate
// conversion of a run, and no field should show it. A rate of 0 stays for Start
// to refuse; a tiny one is lifted to the lowest rate, since 1e-300 fps would
// turn a short clip into billions of repeated frames.
double clampRate(double rate, const char* key) {
    if (!(rate > 0)) return 0;
    return clampToRow(key, rate);
}

uint32_t clampSize(uint32_t size, const char* key) {
    return static_cast<uint32_t>(clampToRow(key, size));
}

}  // namespace

std::string secondsText(uint32_t frame, double rate) {
    if (!usableRate(rate)) return "0.000";
    const double seconds = frame / rate;
    if (!std::isfinite(seconds)) return "0.000";  // a rate too small to divide by
    return fixedText(seconds, 3);
}

void clampRangeEdits(WindowSettings& s) {
    s.sourceRate = clampRate(s.sourceRate, "source-rate");
    // Unsigned, as the frame size is: with no source (size 0) the left and top
    // are never held, and a width or height of 0 ends at 0.
    if (s.cropX > s.sourceWidth - 1) s.cropX = s.sourceWidth - 1;
    if (s.cropY > s.sourceHeight - 1) s.cropY = s.sourceHeight - 1;
    if (s.cropWidth == 0) s.cropWidth = 1;
    if (s.cropWidth > s.sourceWidth) s.cropWidth = s.sourceWidth;
    if (s.cropHeight == 0) s.cropHeight = 1;
    if (s.cropHeight > s.sourceHeight) s.cropHeight = s.sourceHeight;
}

void settleTimeRange(WindowSettings& s) {
    const double rate = s.probedRate;
    if (!usableRate(rate)) {
        s.startTimeText = "0.000";
        s.endTimeText = "0.000";
        return;
    }
    // The start is held before the end still in effect, before the end is
    // settled; all of it in unsigned arithmetic, so a start beyond an end of 0
    // wraps to the largest frame, which the job reads as 0.
    uint32_t start = framesAt(leadingNumber(s.startTimeText), rate);
    if (start < s.firstFrame) start = s.firstFrame;
    if (start > s.endFrame || (start == s.endFrame && start != 0)) start = s.endFrame - 1;
    s.startFrame = start;
    s.startTimeText = secondsText(start, rate);

    const auto frameCount = static_cast<uint32_t>(s.frameCount);
    uint32_t end = framesAt(leadingNumber(s.endTimeText), rate);
    if (end > frameCount) end = frameCount;
    // An end frame of 0 means "no end" to the job, so an end that settles on the
    // start (a time shorter than one frame) would turn into the whole clip: the
    // range always keeps at least one frame.
    if (end <= s.startFrame) end = s.startFrame + 1;
    s.endFrame = end;
    s.endTimeText = secondsText(end, rate);
}

void noteTypedRange(WindowSettings& s) {
    s.startSet = s.startFrame > s.firstFrame;
    s.endSet = s.frameCount > 0 && s.endFrame != 0 && s.endFrame < uint32_t(s.frameCount);
}

void clampOutputEdits(WindowSettings& s) {
    s.outputRate = clampRate(s.outputRate, "rate");
    s.params.outWidth = clampSize(s.params.outWidth, "width");
    s.params.outHeight = clampSize(s.params.outHeight, "height");
}

void fitBoxClicked(WindowSettings& s, FitBox box) {
    switch (box) {
        case FitBox::AutoFitInput:
            s.fillInput = false;
            s.inputFit = s.autoFitInput ? FitMode::AutoFit : FitMode::Centre;
            break;
        case FitBox::FillInput:
            s.autoFitInput = false;
            s.inputFit = s.fillInput ? FitMode::Fill : FitMode::Centre;
            break;
        case FitBox::AutoFitOutput:
            s.fillOutput = false;
            s.outputFit = s.autoFitOutput ? FitMode::AutoFit : FitMode::Centre;
            break;
        case FitBox::FillOutput:
            s.autoFitOutput = false;
            s.outputFit = s.fillOutput ? FitMode::Fill : FitMode::Centre;
            break;
    }
}

std::optional<RunRefusal> runRefusal(const WindowSettings& s) {
    // Written so that NaN is refused as well.
    if (!(s.sourceRate > 0) || !(s.outputRate > 0)) return RunRefusal::RateNotAboveZero;
    return std::nullopt;
}
