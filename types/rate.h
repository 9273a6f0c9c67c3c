#pragma once
#include <cmath>

// A frame rate the arithmetic can divide by.
inline bool usableRate(double rate) { return std::isfinite(rate) && rate > 0.0; }
