#pragma once
// Reading numbers from and writing numbers into the window's free-text fields.
// Both ignore the process locale: Qt sets it from the environment, and a
// decimal comma must never change what a level or time field means.
#include <string>
#include <string_view>

// The number at the start of text, read as strtod reads it in the C locale:
// leading blanks skipped, the longest number that follows, 0 when there is none.
double leadingNumber(std::string_view text);

// value with a fixed number of decimals, as printf's "%.*f" gives it.
std::string fixedText(double value, int decimals);

// "%.*g" with precision 15: 30.0 gives "30".
std::string shortestText(double value);

// strtod in the C locale: end, when given, gets where the number stopped.
double cNumber(const char* text, char** end);
