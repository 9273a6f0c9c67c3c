#pragma once
// Values written as people type them on a command line: times as ffmpeg
// takes them, byte counts with K or M.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Seconds ("90", "1.5") or [HH:]MM:SS[.fraction] ("01:30", "00:00:01.5");
// minutes and seconds after a colon stay below 60. Nothing for any other text,
// a negative time included.
std::optional<double> parseTimeText(std::string_view text);

// "32768", "32K" or "1M" (K 1024, M 1048576, in any case) as bytes; nothing
// for anything else, 0 or past 4 GB.
std::optional<uint64_t> parseByteCount(const std::string& text);
