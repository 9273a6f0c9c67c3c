#pragma once
// Window settings as a probe of a source leaves them, for tests that start
// from a known source without opening one.
#include <cstdint>
#include <string>

#include "core/settings_rules.h"
#include "core/window_settings.h"

namespace fixture {

// The probe of a width x height source at rate, frames long, first frame 0:
// the whole range, the whole frame as crop, the times the fields show.
inline void probedAs(WindowSettings& s, uint32_t width, uint32_t height, double rate,
                     int32_t frames) {
    s.probedRate = rate;
    s.sourceRate = rate;
    s.sourceWidth = width;
    s.sourceHeight = height;
    s.firstFrame = 0;
    s.frameCount = frames;
    s.startFrame = 0;
    s.endFrame = static_cast<uint32_t>(frames);
    s.startTimeText = secondsText(0, rate);
    s.endTimeText = secondsText(static_cast<uint32_t>(frames), rate);
    s.cropX = 0;
    s.cropY = 0;
    s.cropWidth = width;
    s.cropHeight = height;
}

}  // namespace fixture
