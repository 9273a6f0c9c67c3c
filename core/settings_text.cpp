/*
 * Converts between numbers and text in the C locale's form whatever the process locale is:
 * strtod_l is handed one cached locale object, and to_chars never looks at a locale.
 */
#include "core/settings_text.h"

#include <locale.h>
#include <charconv>
#include <cstdlib>

namespace {

locale_t cLocale() {
    // Made on the first call and kept for the life of the process, so nothing frees it.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

}  // namespace

double leadingNumber(std::string_view text) {
    const std::string copy(text);  // strtod needs a terminated string
    return cNumber(copy.c_str(), nullptr);
}

double cNumber(const char* text, char** end) { return strtod_l(text, end, cLocale()); }

std::string shortestText(double value) {
    char buffer[64];
    // to_chars writes no terminating zero, so the length comes from result.ptr.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

std::string fixedText(double value, int decimals) {
    // Wide enough for the largest double with its decimals.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}
