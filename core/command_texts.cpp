#include "core/command_texts.h"

#include <cmath>
#include <regex>
#include <stdexcept>
#include <string>

#include "types/ascii_case.h"

std::optional<double> parseTimeText(std::string_view text) {
    // Digits only, so no locale, sign, exponent, "inf" or "nan" slips through.
    static const std::regex seconds(R"((\d+)(\.\d*)?|\.\d+)");
    static const std::regex clock(R"((?:(\d+):)?(\d{1,2}):(\d{1,2})(\.\d*)?)");
    const std::string s(text);
    std::smatch m;
    if (std::regex_match(s, seconds)) {
        // Hundreds of digits are past what a double holds.
        try {
            const double value = std::stod(s);
            return std::isfinite(value) ? std::optional(value) : std::nullopt;
        } catch (const std::out_of_range&) {
            return std::nullopt;
        }
    }
    if (!std::regex_match(s, m, clock)) return std::nullopt;
    if (m[1].length() > 9) return std::nullopt;
    const double hours = m[1].matched ? std::stod(m[1]) : 0;
    const int minutes = std::stoi(m[2]);
    const int secs = std::stoi(m[3]);
    // "90:00" is an hour and a half as ffmpeg reads it; a field after a colon
    // is a clock's.
    if ((m[1].matched && minutes >= 60) || secs >= 60) return std::nullopt;
    const double fraction = m[4].length() > 1 ? std::stod("0" + m[4].str()) : 0;
    const double value = hours * 3600 + minutes * 60 + secs + fraction;
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

std::optional<uint64_t> parseByteCount(const std::string& text) {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0 || digits > 10) return std::nullopt;
    const std::string unit = lowerAscii(text.substr(digits));
    const uint64_t scale = unit.empty() ? 1 : unit == "k" ? 1024 : unit == "m" ? 1048576 : 0;
    const uint64_t value = std::stoull(text.substr(0, digits)) * scale;
    if (value == 0 || value > (uint64_t{4} << 30)) return std::nullopt;
    return value;
}
