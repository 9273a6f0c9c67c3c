/*
 * Checks time arguments at two levels: the text parser alone, then the command line that takes
 * them. The parser test walks a table where an empty optional marks a refusal. The command-line
 * test converts a clip and traces which input frames reached the output, so clock times and
 * seconds are compared by effect.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/command_texts.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/clip_fixture.h"

namespace {

using clitest::CliTest;
using clitest::Result;

TEST(TimeText, ReadsSecondsAndClockTimes) {
    struct Case {
        std::string text;
        std::optional<double> seconds;  // nothing: refused
    };
    // Fields weigh 3600, 60 and 1, so 1:02:03.25 is 3600 + 120 + 3.25. The leading field has no
    // limit of 59, as 100:00:00 shows. The 400 nines exceed the largest double and must be
    // refused, not read as infinity.
    const Case cases[] = {
        {"0", 0},
        {"1.5", 1.5},
        {"90", 90},
        {".25", 0.25},
        {"2.", 2},
        {"01:30", 90},
        {"1:05", 65},
        {"90:00", 5400},  // minutes alone may run past the hour
        {"00:00:01.5", 1.5},
        {"1:02:03.25", 3723.25},
        {"100:00:00", 360000},
        {"00:01:02.", 62},
        // A field after a colon is a clock's.
        {"00:60", std::nullopt},
        {"1:60:00", std::nullopt},
        {"00:00:75", std::nullopt},
        {"1:2:3:4", std::nullopt},
        {"123:00:00:00", std::nullopt},
        {"::", std::nullopt},
        {"1:", std::nullopt},
        {":30", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"-00:01", std::nullopt},
        {"+1", std::nullopt},
        {"1e3", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1.5s", std::nullopt},
        {" 1", std::nullopt},
        {"1,5", std::nullopt},
        {std::string(400, '9'), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> got = parseTimeText(c.text);
        // Ends the test on a mismatch, so *c.seconds below never reads an empty optional.
        ASSERT_EQ(got.has_value(), c.seconds.has_value()) << '"' << c.text << '"';
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.seconds) << c.text;
        }
    }
}

TEST_F(CliTest, ClockTimesPickTheSameFramesAsSeconds) {
    // 12 frames at 25 fps: a frame every 0.04 s.
    struct Case {
        const char* range;
        std::vector<int> inputs;
    };
    // Frame n starts at (n - 1) * 0.04 s: 0.2 is frame 6, 0.4 is frame 11. The end is exclusive,
    // since frame 3 starts at 0.08 and is left out.
    const Case cases[] = {
        {"--start 00:00:00.2 --end 0:00.201", {6}},
        {"--start 0.2 --end 0.201", {6}},
        {"--start 00:00.4", {11, 12}},
        {"--end 0:00:00.08", {1, 2}},
    };
    for (const auto& c : cases) {
        const std::string out = dir.file("range.bin");
        const Result r = cli("convert " + clip + " -o " + out +
                             " --size 64x32 --rate 25 --algorithm threshold " + c.range);
        ASSERT_EQ(r.status, 0) << c.range << ": " << r.err;
        EXPECT_EQ(fixture::traceRawFrames(fixture::readFile(out)), c.inputs) << c.range;
    }
    for (const char* refused : {"--start 1:75", "--end 00:00:x"}) {
        const Result r = cli("convert " + clip + " -o " + dir.file("refused.bin") + " " + refused);
        EXPECT_EQ(r.status, 2) << refused;
        EXPECT_NE(r.err.find("[HH:]MM:SS"), std::string::npos) << r.err;
    }
}

}  // namespace
