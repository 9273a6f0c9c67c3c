#pragma once
// The window settings a probed source gives.
#include <string>

#include <opencv2/core.hpp>

#include "core/window_settings.h"
#include "source/probe.h"

// The settings a probe gives: the probed values, the source rate and the time
// range set to the whole source (with its times shown), the crop set to the
// whole frame. The paths, the check boxes and the enabled flags stay.
void applyProbe(WindowSettings& s, const SourceProbe& probe);

// With load false: whether the source opens. With load true it also reads the
// source into the settings and, when firstImage is given, hands over the first
// frame for the panes. False, with nothing changed, when the source does not
// open or (with load) yields no first frame.
bool probeSource(const std::string& path, bool load, WindowSettings& s,
                 cv::Mat* firstImage = nullptr);
