#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "cli/cli_progress.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/clip_fixture.h"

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
        // The time left comes from the frames made since the first: 1 s of
        // opening, then 150 fps for 2 s leaves 700 frames for 4.7 s.
        {{300, 1000, 3.0, 1.0},
         80,
         "[######..............] frame 300/1000  00:03 elapsed  100.0 fps  ETA 00:04  30%"},
        // Under a second of frames tells nothing yet.
        {{40, 1000, 1.4, 0.5},
         80,
         "[.......................] frame 40/1000  00:01 elapsed  28.6 fps  ETA --:--  4%"},
        // More frames than the header promised: full, nothing left.
        {{310, 300, 10.0}, 60, "frame 310/300  00:10 elapsed  31.0 fps  ETA 00:00  100%"},
    };
    for (const auto& c : cases) {
        const std::string line = progressLine(c.figures, c.columns);
        EXPECT_EQ(line, c.line) << c.columns << " columns";
        EXPECT_LT(line.size(), static_cast<size_t>(c.columns)) << line;
    }
}

using clitest::CliTest;
using clitest::Result;

// FFmpeg's decoder tells of a damaged clip in lines of its own, "[codec @ 0x...]".
TEST_F(CliTest, QuietSilencesTheDecoderAndVerboseShowsIt) {
    ASSERT_TRUE(fixture::writeNumberedClip(clip, 12, 25));
    std::string bytes = fixture::readText(clip);
    ASSERT_GT(bytes.size(), 4000u);
    // Past the headers, into the frames' data.
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 600; ++i)
        bytes[i] = static_cast<char>(i * 7);
    std::ofstream(clip, std::ios::binary | std::ios::trunc) << bytes;
    const auto decoderLines = [](const std::string& err) {
        return err.find(" @ 0x") != std::string::npos;
    };
    const std::string out = dir.file("out.bin");
    const Result verbose = cli("convert " + clip + " -o " + out + " --size 16x8 -v");
    if (!decoderLines(verbose.err)) GTEST_SKIP() << "the damage drew no message: " << verbose.err;
    const Result quiet = cli("convert " + clip + " -o " + out + " --size 16x8 -q");
    EXPECT_FALSE(decoderLines(quiet.err)) << quiet.err;
    EXPECT_EQ(quiet.out, "");
}

}  // namespace
