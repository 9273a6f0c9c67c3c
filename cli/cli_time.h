#pragma once
// Times on the command line, written as ffmpeg takes them.
#include <optional>
#include <string_view>

// Seconds ("90", "1.5") or [HH:]MM:SS[.fraction] ("01:30", "00:00:01.5");
// minutes and seconds after a colon stay below 60. Nothing for any other text,
// a negative time included.
std::optional<double> parseTimeText(std::string_view text);
