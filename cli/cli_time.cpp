#include "cli/cli_time.h"

#include <cmath>
#include <regex>
#include <stdexcept>
#include <string>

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
