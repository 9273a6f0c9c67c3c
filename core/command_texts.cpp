#include "core/command_texts.h"

#include <cmath>
#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>

#include "types/ascii_case.h"

namespace {

bool allDigits(std::string_view s) {
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Digits, a point and digits, either side possibly empty but not both.
bool isDecimal(std::string_view s) {
    const size_t point = s.find('.');
    const std::string_view whole = s.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "" : s.substr(point + 1);
    return allDigits(whole) && allDigits(fraction) && (!whole.empty() || !fraction.empty());
}

// from_chars reads the same in every locale, so a decimal comma in the
// environment cannot turn "1.5" into 1.
std::optional<double> decimalValue(std::string_view s) {
    double value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> parseTimeText(std::string_view text) {
    // Digits only, so no locale, sign, exponent, "inf" or "nan" slips through.
    const size_t lastColon = text.rfind(':');
    if (lastColon == std::string_view::npos)
        return isDecimal(text) ? decimalValue(text) : std::nullopt;
    // [HH:]MM:SS[.mmm]: one or two fields of one or two digits before the
    // seconds' own, any number of hours.
    const std::string_view head = text.substr(0, lastColon);
    const std::string_view last = text.substr(lastColon + 1);
    const size_t firstColon = head.rfind(':');
    const bool hasHours = firstColon != std::string_view::npos;
    const std::string_view hoursText = hasHours ? head.substr(0, firstColon) : "";
    const std::string_view minutesText = hasHours ? head.substr(firstColon + 1) : head;
    const size_t point = last.find('.');
    const std::string_view secondsText = last.substr(0, point);
    const std::string_view fractionText = point == std::string_view::npos ? "" : last.substr(point);
    if ((hasHours && (hoursText.empty() || hoursText.size() > 9 || !allDigits(hoursText))) ||
        minutesText.empty() || minutesText.size() > 2 || !allDigits(minutesText) ||
        secondsText.empty() || secondsText.size() > 2 || !allDigits(secondsText) ||
        !allDigits(fractionText.substr(std::min<size_t>(1, fractionText.size()))))
        return std::nullopt;
    const double hours = hasHours ? *decimalValue(hoursText) : 0;
    const int minutes = static_cast<int>(*decimalValue(minutesText));
    const int secs = static_cast<int>(*decimalValue(secondsText));
    // "90:00" is an hour and a half as ffmpeg reads it; a field after a colon
    // is a clock's.
    if ((hasHours && minutes >= 60) || secs >= 60) return std::nullopt;
    const double fraction =
        fractionText.size() > 1 ? decimalValue("0" + std::string(fractionText)).value_or(0) : 0;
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
