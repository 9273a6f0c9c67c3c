#pragma once
// The Start check: whether a source opens, decided the same way as the probe
// and a run decide it, so that what opens for one opens for all.
#include <string>

// Whether the source at path opens: for the direct reader (FFmpeg's libraries)
// or, for a source it refuses, for OpenCV's capture in the capture module.
// Nothing stays open.
bool sourceOpens(const std::string& path);
