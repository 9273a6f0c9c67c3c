#pragma once
// Capture properties made sane before they become settings. OpenCV reports
// what the container says, and that can be negative, NaN or absurd: a still
// JPEG, for one, reports a frame count of about -9.2e18. Such a value counts as
// unknown (0), decided on the double, because converting it to an integer would
// be undefined.
#include <cstdint>

// A count or a size: 0 when negative, not finite or beyond 2147483647 (the
// settings keep the frame count signed); otherwise truncated.
uint32_t countProperty(double value);

// A frame rate: 0 when not finite or not above 0.
double rateProperty(double value);

// The first frame's own position, from the capture's position right after it
// was read (which stands one beyond it); never below 0.
uint32_t firstFrameProperty(double positionAfterRead);
