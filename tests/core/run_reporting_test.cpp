#include "core/run_reporting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#include "tests/support/headless_window.h"

namespace {

using namespace std::chrono_literals;
// Only reached when a test fails; the waits return as soon as the state is there.
constexpr auto kPatience = 10s;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

size_t countCalls(const WindowState& s, WindowCall::Kind kind, ControlId id, int first) {
    size_t n = 0;
    for (const auto& c : s.calls) n += c.kind == kind && c.id == id && c.first == first;
    return n;
}

// The status values of the worked example: a conversion 20 s in.
void setExample(ConvertJob& job) {
    job.mode = RunMode::ConvertNew;
    job.outputCount = 100;
    job.decodedCount = 101;
    job.inputCount = 100;
    job.skippedCount = 0;
    job.repeatedCount = 0;
    job.writtenCount = 100;
    job.startOut = 0;
    job.endOut = 250;
    job.captureRate = 25;
    job.outputRate = 25;
    job.elapsedMs = 20000;
}

TEST(FormatStatus, WorkedExample) {
    ConvertJob job;
    setExample(job);
    const std::string expected =
        "转换中...\t\t\t 5.00FPS\t\t101/100-0+0/100/100/250\t\t4.000s/10.000s\t\t00:20";
    EXPECT_EQ(formatStatus(job), expected);
    EXPECT_EQ(job.statusText.load(), expected);
}

TEST(FormatStatus, Values) {
    struct Case {
        const char* name;
        void (*change)(ConvertJob&);
        const char* expected;
    };
    const Case cases[] = {
        {"preview", [](ConvertJob& j) { j.mode = RunMode::Preview; },
         "预览中...\t\t\t 5.00FPS\t\t101/100-0+0/100/100/250\t\t4.000s/10.000s\t\t00:20"},
        {"appending conversion", [](ConvertJob& j) { j.mode = RunMode::ConvertAppend; },
         "转换中...\t\t\t 5.00FPS\t\t101/100-0+0/100/100/250\t\t4.000s/10.000s\t\t00:20"},
        {"every count in its place",
         [](ConvertJob& j) {
             j.decodedCount = 1;
             j.inputCount = 2;
             j.skippedCount = 3;
             j.repeatedCount = 4;
             j.outputCount = 5;
             j.writtenCount = 6;
             j.startOut = 7;
             j.endOut = 15;
             j.elapsedMs = 3000;
         },
         "转换中...\t\t\t 1.67FPS\t\t1/2-3+4/5/6/8\t\t0.480s/0.600s\t\t00:03"},
        // Output-frame positions in seconds at the output rate: with the source
        // rate they would read 6.400s/14.400s.
        {"output rate below the source rate",
         [](ConvertJob& j) {
             j.outputRate = 10;
             j.startOut = 120;
             j.endOut = 360;
             j.outputCount = 40;
         },
         "转换中...\t\t\t 2.00FPS\t\t101/100-0+0/40/100/240\t\t16.000s/36.000s\t\t00:20"},
        {"no time yet", [](ConvertJob& j) { j.elapsedMs = 0; },
         "转换中...\t\t\t 0.00FPS\t\t101/100-0+0/100/100/250\t\t4.000s/10.000s\t\t00:00"},
        {"output rate 0", [](ConvertJob& j) { j.outputRate = 0; },
         "转换中...\t\t\t 5.00FPS\t\t101/100-0+0/100/100/250\t\t0.000s/0.000s\t\t00:20"},
        {"output rate NaN", [](ConvertJob& j) { j.outputRate = kNaN; },
         "转换中...\t\t\t 5.00FPS\t\t101/100-0+0/100/100/250\t\t0.000s/0.000s\t\t00:20"},
        {"output rate inf", [](ConvertJob& j) { j.outputRate = kInf; },
         "转换中...\t\t\t 5.00FPS\t\t101/100-0+0/100/100/250\t\t0.000s/0.000s\t\t00:20"},
        {"output rate negative", [](ConvertJob& j) { j.outputRate = -25; },
         "转换中...\t\t\t 5.00FPS\t\t101/100-0+0/100/100/250\t\t0.000s/0.000s\t\t00:20"},
        {"output rate so small the seconds overflow", [](ConvertJob& j) { j.outputRate = 1e-310; },
         "转换中...\t\t\t 5.00FPS\t\t101/100-0+0/100/100/250\t\t0.000s/0.000s\t\t00:20"},
        {"minutes past an hour", [](ConvertJob& j) { j.elapsedMs = 3725999; },
         "转换中...\t\t\t 0.03FPS\t\t101/100-0+0/100/100/250\t\t4.000s/10.000s\t\t62:05"},
        // A range edited below the position: the count of frames wraps as 32 bits.
        {"end below start",
         [](ConvertJob& j) {
             j.startOut = 10;
             j.endOut = 5;
         },
         "转换中...\t\t\t 5.00FPS\t\t101/100-0+0/100/100/4294967291\t\t4.400s/0.200s\t\t00:20"},
    };
    for (const auto& c : cases) {
        ConvertJob job;
        setExample(job);
        c.change(job);
        EXPECT_EQ(formatStatus(job), c.expected) << c.name;
    }
}

TEST(PrepareWindow, ButtonsAndProgress) {
    struct Case {
        int32_t frameCount;
        uint32_t startOut, endOut;
        bool marquee;
        int low, high;
    };
    const Case cases[] = {
        {250, 0, 250, false, 0, 250},
        {1000, 120, 360, false, 120, 360},
        // The bar's range takes the low 16 bits of each end.
        {500000, 70000, 140000, false, 4464, 8928},
        {250, 65535, 65536, false, 65535, 0},
        // An unknown length shows a marquee.
        {0, 0, 250, true, 0, 0},
        {-1, 0, 250, true, 0, 0},
    };
    for (const auto& c : cases) {
        HeadlessWindow window;
        ConvertJob job;
        job.window = &window;
        job.frameCount = c.frameCount;
        job.startOut = c.startOut;
        job.endOut = c.endOut;
        window.setProgressPos(77);
        prepareWindow(job);

        const WindowState s = window.state();
        EXPECT_FALSE(s.isEnabled(ControlId::PreviewButton));
        EXPECT_FALSE(s.isEnabled(ControlId::StartButton));
        EXPECT_EQ(s.text(ControlId::StartButton), "继续");
        EXPECT_TRUE(s.isEnabled(ControlId::StopButton));
        EXPECT_TRUE(s.isEnabled(ControlId::PauseStepButton));
        EXPECT_EQ(s.progressPos, 0);
        EXPECT_EQ(s.marqueeStyle, c.marquee) << c.frameCount;
        EXPECT_EQ(s.marqueeAnimating, c.marquee) << c.frameCount;
        if (c.marquee) {
            EXPECT_EQ(s.marqueeIntervalMs, 20);
            EXPECT_EQ(countCalls(s, WindowCall::Kind::ProgressRange, ControlId::ProgressBar, 0),
                      0u);
        } else {
            EXPECT_EQ(s.progressLow, c.low) << c.frameCount;
            EXPECT_EQ(s.progressHigh, c.high) << c.frameCount;
        }
    }
}

TEST(RestoreWindow, ButtonsBackAndMarqueeStopped) {
    HeadlessWindow window;
    ConvertJob job;
    job.window = &window;
    job.frameCount = -1;
    prepareWindow(job);
    window.setProgressPos(42);
    const size_t callsBefore = window.state().calls.size();

    restoreWindow(job);
    const WindowState s = window.state();
    EXPECT_EQ(s.text(ControlId::StartButton), "开始");
    EXPECT_TRUE(s.isEnabled(ControlId::StartButton));
    EXPECT_FALSE(s.isEnabled(ControlId::StopButton));
    EXPECT_FALSE(s.isEnabled(ControlId::PauseStepButton));
    EXPECT_FALSE(s.marqueeAnimating);
    EXPECT_EQ(s.marqueeIntervalMs, 20);
    // The marquee style and the position stay as they were.
    EXPECT_TRUE(s.marqueeStyle);
    EXPECT_EQ(s.progressPos, 42);
    for (size_t i = callsBefore; i < s.calls.size(); ++i) {
        EXPECT_NE(s.calls[i].kind, WindowCall::Kind::MarqueeStyle);
        EXPECT_NE(s.calls[i].kind, WindowCall::Kind::ProgressPos);
        EXPECT_NE(s.calls[i].kind, WindowCall::Kind::ProgressRange);
    }
}

TEST(RunReporting, WithoutAWindowOnlyTheJobChanges) {
    ConvertJob job;
    setExample(job);
    job.resumeRequested = true;
    prepareWindow(job);
    pauseBetweenRounds(job);
    restoreWindow(job);
    EXPECT_FALSE(job.resumeRequested);
    EXPECT_FALSE(formatStatus(job).empty());

    // A paused run without a window still steps.
    job.paused = true;
    std::thread encode([&] { pauseBetweenRounds(job); });
    job.setFlag(job.stepRequested, true);
    encode.join();
    EXPECT_FALSE(job.stepRequested);
}

// The encode thread between rounds, with the window's handlers as the test.
class PauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        job.window = &window;
        job.mode = RunMode::ConvertNew;
        job.frameCount = -1;
        prepareWindow(job);
    }
    void TearDown() override {
        // Never leave the thread blocked: stop ends any pause.
        job.setFlag(job.stop, true);
        if (encode.joinable()) encode.join();
    }

    // Rounds until the run stops, pausing between them as the encode thread does.
    void startRounds() {
        encode = std::thread([this] {
            while (!job.stop) {
                pauseBetweenRounds(job);
                ++rounds;
            }
        });
    }
    // True once the thread has shown the pause for the nth time: stopping the
    // marquee is the last thing it does before it waits.
    bool waitForPause(size_t nth) {
        return window.waitUntil(
            [&](const WindowState& s) {
                return countCalls(s, WindowCall::Kind::MarqueeAnimation, ControlId::ProgressBar,
                                  0) >= nth;
            },
            kPatience);
    }

    HeadlessWindow window;
    ConvertJob job;
    std::thread encode;
    std::atomic<int> rounds{0};
};

TEST_F(PauseTest, NotPausedReturnsAtOnceWithoutWindowCalls) {
    const size_t callsBefore = window.state().calls.size();
    pauseBetweenRounds(job);
    EXPECT_EQ(window.state().calls.size(), callsBefore);
}

TEST_F(PauseTest, ResumeRequestDisablesStart) {
    window.enableControl(ControlId::StartButton, true);
    job.resumeRequested = true;
    pauseBetweenRounds(job);
    EXPECT_FALSE(job.resumeRequested);
    EXPECT_FALSE(window.state().isEnabled(ControlId::StartButton));
}

TEST_F(PauseTest, StepAdvancesOneRoundAndPausesAgain) {
    job.setFlag(job.paused, true);
    startRounds();
    ASSERT_TRUE(waitForPause(1));
    WindowState s = window.state();
    EXPECT_TRUE(s.isEnabled(ControlId::StartButton));
    EXPECT_FALSE(s.marqueeAnimating);
    EXPECT_EQ(rounds, 0);

    job.setFlag(job.stepRequested, true);
    ASSERT_TRUE(waitForPause(2));
    EXPECT_EQ(rounds, 1);
    EXPECT_FALSE(job.stepRequested);
    EXPECT_TRUE(job.paused);
    s = window.state();
    // Between the two pauses Start was disabled and the marquee ran again.
    EXPECT_EQ(countCalls(s, WindowCall::Kind::Enable, ControlId::StartButton, 0), 2u);
    EXPECT_EQ(countCalls(s, WindowCall::Kind::MarqueeAnimation, ControlId::ProgressBar, 1), 2u);

    job.setFlag(job.stepRequested, true);
    ASSERT_TRUE(waitForPause(3));
    EXPECT_EQ(rounds, 2);

    job.setFlag(job.stop, true);
    encode.join();
    EXPECT_EQ(rounds, 3);
    EXPECT_FALSE(window.state().isEnabled(ControlId::StartButton));
}

TEST_F(PauseTest, StepInAPreviewLeavesTheMarqueeStill) {
    job.mode = RunMode::Preview;
    job.setFlag(job.paused, true);
    startRounds();
    ASSERT_TRUE(waitForPause(1));
    job.setFlag(job.stepRequested, true);
    ASSERT_TRUE(waitForPause(2));
    EXPECT_FALSE(window.state().marqueeAnimating);
    // Only prepareWindow started it.
    EXPECT_EQ(
        countCalls(window.state(), WindowCall::Kind::MarqueeAnimation, ControlId::ProgressBar, 1),
        1u);
}

TEST_F(PauseTest, ContinueLeavesThePause) {
    job.setFlag(job.paused, true);
    startRounds();
    ASSERT_TRUE(waitForPause(1));

    // The window's Continue: a resume request, then the pause lifted. The
    // thread disables Start as it takes the request.
    job.setFlag(job.resumeRequested, true);
    job.setFlag(job.paused, false);
    ASSERT_TRUE(window.waitUntil(
        [&](const WindowState& s) {
            return countCalls(s, WindowCall::Kind::Enable, ControlId::StartButton, 0) == 2;
        },
        kPatience));
    EXPECT_FALSE(window.state().isEnabled(ControlId::StartButton));

    // Pausing again holds the run at the next round boundary.
    job.setFlag(job.paused, true);
    ASSERT_TRUE(waitForPause(2));
    EXPECT_FALSE(job.resumeRequested);
    EXPECT_GE(rounds, 1);
    const int held = rounds;
    job.setFlag(job.stop, true);
    encode.join();
    EXPECT_EQ(rounds, held + 1);
}

TEST_F(PauseTest, StopLeavesThePause) {
    job.setFlag(job.paused, true);
    job.setFlag(job.stepRequested, false);
    startRounds();
    ASSERT_TRUE(waitForPause(1));
    job.setFlag(job.stop, true);
    encode.join();
    EXPECT_EQ(rounds, 1);
    EXPECT_FALSE(window.state().isEnabled(ControlId::StartButton));
    EXPECT_TRUE(window.state().marqueeAnimating);  // a conversion's marquee runs again
}

TEST_F(PauseTest, WakesForAStepAlreadyRequested) {
    // A step pressed before the thread reaches the boundary is not lost.
    job.setFlag(job.paused, true);
    job.setFlag(job.stepRequested, true);
    pauseBetweenRounds(job);
    EXPECT_FALSE(job.stepRequested);
    EXPECT_TRUE(job.paused);
}

}  // namespace
