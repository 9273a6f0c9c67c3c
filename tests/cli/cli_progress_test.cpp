#include <gtest/gtest.h>

#include <string>

#include "cli/cli_progress.h"

namespace {

TEST(ProgressLine, GivesTotalsOnlyWhenKnownAndFitsTheWidth) {
    struct Case {
        ProgressFigures figures;
        int columns;
        const char* line;
    };
    const Case cases[] = {
        // 30 fps with 180 frames to go: 6 s left; the bar takes what is left of 79.
        {{120, 300, 4.0},
         80,
         "[########..............] frame 120/300  00:04 elapsed  30.0 fps  ETA 00:06  40%"},
        // Open-ended: no total, no bar, no ETA, whatever the width.
        {{120, 0, 4.0}, 80, "frame 120  00:04 elapsed  30.0 fps"},
        {{120, 0, 4.0}, 200, "frame 120  00:04 elapsed  30.0 fps"},
        // Long runs count hours.
        {{90000, 180000, 3723.0},
         80,
         "[######.......] frame 90000/180000  1:02:03 elapsed  24.2 fps  ETA 1:02:03  50%"},
        // Narrow terminals give up the bar, then the percentage, then the ETA.
        {{120, 300, 4.0}, 60, "frame 120/300  00:04 elapsed  30.0 fps  ETA 00:06  40%"},
        {{120, 300, 4.0}, 50, "frame 120/300  00:04 elapsed  30.0 fps  ETA 00:06"},
        {{120, 300, 4.0}, 40, "frame 120/300  00:04 elapsed  30.0 fps"},
        {{120, 300, 4.0}, 10, "frame 120"},
        {{120, 300, 4.0}, 6, "frame"},
        // Nothing done yet: no speed to reckon with.
        {{0, 300, 0.0},
         80,
         "[..........................] frame 0/300  00:00 elapsed  0.0 fps  ETA --:--  0%"},
        // More frames than the header promised: full, nothing left.
        {{310, 300, 10.0}, 60, "frame 310/300  00:10 elapsed  31.0 fps  ETA 00:00  100%"},
    };
    for (const auto& c : cases) {
        const std::string line = progressLine(c.figures, c.columns);
        EXPECT_EQ(line, c.line) << c.columns << " columns";
        EXPECT_LT(line.size(), static_cast<size_t>(c.columns)) << line;
    }
}

}  // namespace
