/*
 * Feeds tables of reported doubles to the conversions for frame count, rate and first frame;
 * negative and NaN reports must come out as 0.
 */
#include <gtest/gtest.h>

#include <limits>

#include "source/capture_property.h"

namespace {

// NaN compares false with every number, so a plain below-zero test would let it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(CaptureProperty, ImpossibleCountsAreUnknown) {
    struct Case {
        double reported;
        uint32_t count;
    };
    // Fractions are cut, not rounded (249.9 gives 249), and 2147483648 gives 0 although uint32_t
    // could hold it.
    const Case cases[] = {
        {250, 250},
        {249.9, 249},
        {0, 0},
        {2147483647.0, 2147483647u},
        {-9.2233720368547758e18, 0},  // a still JPEG's frame count
        {-1, 0},
        {kNaN, 0},
        {kInf, 0},
        {-kInf, 0},
        // Beyond the signed range: would keep garbage low bits if converted.
        {5e9, 0},
        {2147483648.0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(countProperty(c.reported), c.count) << c.reported;
}

TEST(CaptureProperty, ImpossibleRatesAreUnknown) {
    struct Case {
        double reported, rate;
    };
    // Rates keep their fraction: 29.97 must return exactly equal.
    const Case cases[] = {
        {25, 25}, {29.97, 29.97}, {0, 0}, {-25, 0}, {kNaN, 0}, {kInf, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(rateProperty(c.reported), c.rate) << c.reported;
}

TEST(CaptureProperty, TheFirstFrameStandsOneBeforeThePositionAfterIt) {
    struct Case {
        double position;
        uint32_t firstFrame;
    };
    // Position 2 gives frame 1; 0.5 gives 0, since one less would be negative.
    const Case cases[] = {
        {1, 0}, {2, 1}, {0, 0}, {0.5, 0}, {-1, 0}, {kNaN, 0}, {-9.2233720368547758e18, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(firstFrameProperty(c.position), c.firstFrame) << c.position;
    }
}

}  // namespace
