/*
 * Turns properties reported as doubles into counts and rates, with 0 for values that cannot be
 * used.
 */
#include "source/capture_property.h"

#include <cmath>
#include <limits>

uint32_t countProperty(double value) {
    if (!std::isfinite(value) || value < 0 || value > std::numeric_limits<int32_t>::max()) {
        return 0;
    }
    return static_cast<uint32_t>(value);
}

double rateProperty(double value) { return std::isfinite(value) && value > 0 ? value : 0.0; }

uint32_t firstFrameProperty(double positionAfterRead) {
    // After the first read, position 1 means frame 0; position 0 would give -1, which becomes 0.
    return countProperty(positionAfterRead - 1);
}
