// The GIF writer's delays at any rate.
#include "encode/gif_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(GifWriter, DelaysStayWithinWhatAGifHolds) {
    struct Case {
        double fps;
        size_t count;
        std::vector<int> delays;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {30, 3, {3, 4, 3}},
        {0.0015, 3, {65535, 65535, 65535}},  // 666.67 s a frame: held at 655.35
        {1e-300, 3, {65535, 65535, 65535}},
        {std::numeric_limits<double>::denorm_min(), 2, {65535, 65535}},
        {1e300, 3, {2, 2, 2}},
        // No rate: 10 a second.
        {0, 2, {10, 10}},
        {-5, 2, {10, 10}},
        {inf, 2, {10, 10}},
        {nan, 2, {10, 10}},
    };
    for (const Case& c : cases) EXPECT_EQ(gifDelays(c.count, c.fps), c.delays) << c.fps;

    // The clip's time stays right over many frames, however long.
    GifDelays delays(7);
    long shown = 0;
    for (int i = 0; i < 100000; ++i) shown += delays.next();
    EXPECT_EQ(shown, std::lround(100000 * 100.0 / 7));
}

}  // namespace
