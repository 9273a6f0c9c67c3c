#include "core/run_reporting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/recording_observer.h"

namespace {

using namespace std::chrono_literals;
// Only reached when a test fails; the waits return as soon as the record is there.
constexpr auto kPatience = 10s;

TEST(RunStartOf, LengthIsKnownOnlyWhenTheSourceCountsItsFrames) {
    struct Case {
        int32_t frameCount;
        bool known;
    };
    const Case cases[] = {{250, true}, {1, true}, {0, false}, {-1, false}, {-7, true}};
    for (const auto& c : cases) {
        ConvertJob job;
        job.mode = RunMode::Preview;
        RunSpec spec;
        spec.frameCount = c.frameCount;
        job.startOut = 70000;
        job.endOut = 140000;
        const RunStart start = startOf(spec, job);
        EXPECT_EQ(start.lengthKnown, c.known) << c.frameCount;
        EXPECT_EQ(start.mode, RunMode::Preview);
        // Whole values: narrowing them to a bar's range is the window's business.
        EXPECT_EQ(start.startOut, 70000u);
        EXPECT_EQ(start.endOut, 140000u);
    }
}

TEST(RunProgressOf, EveryCounterInItsPlace) {
    ConvertJob job;
    job.mode = RunMode::ConvertAppend;
    job.decodedCount = 1;
    job.inputCount = 2;
    job.skippedCount = 3;
    job.repeatedCount = 4;
    job.outputCount = 5;
    job.writtenCount = 6;
    job.elapsedMs = 7;
    job.startOut = 8;
    job.endOut = 9;
    job.outputRate = 10.5;
    const RunProgress p = progressOf(job);
    EXPECT_EQ(p.mode, RunMode::ConvertAppend);
    EXPECT_EQ(p.decoded, 1u);
    EXPECT_EQ(p.inputs, 2u);
    EXPECT_EQ(p.skipped, 3u);
    EXPECT_EQ(p.repeated, 4u);
    EXPECT_EQ(p.outputs, 5u);
    EXPECT_EQ(p.written, 6u);
    EXPECT_EQ(p.elapsedMs, 7u);
    EXPECT_EQ(p.startOut, 8u);
    EXPECT_EQ(p.endOut, 9u);
    EXPECT_EQ(p.outputRate, 10.5);
}

TEST(PauseBetweenRounds, WithoutAnObserverOnlyTheJobChanges) {
    ConvertJob job;
    job.resumeRequested = true;
    pauseBetweenRounds(job);
    EXPECT_FALSE(job.resumeRequested);

    // A paused run without an observer still steps.
    job.paused = true;
    std::thread encode([&] { pauseBetweenRounds(job); });
    job.setFlag(job.stepRequested, true);
    encode.join();
    EXPECT_FALSE(job.stepRequested);
}

// The encode thread between rounds, with the observer as the test.
class PauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        job.observer = &observer;
        job.mode = RunMode::ConvertNew;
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
    // True once the run has said it is paused for the nth time; it says so
    // just before it waits.
    bool waitForPause(size_t nth) {
        return observer.waitUntil(
            [&](const RunRecord& r) { return r.count(RunEvent::Paused) >= nth; }, kPatience);
    }
    std::vector<RunEvent> events() const { return observer.record().events; }

    RecordingObserver observer;
    ConvertJob job;
    std::thread encode;
    std::atomic<int> rounds{0};
};

TEST_F(PauseTest, NotPausedReturnsAtOnceSayingNothing) {
    pauseBetweenRounds(job);
    EXPECT_TRUE(events().empty());
}

TEST_F(PauseTest, AResumeRequestIsTakenAndSaid) {
    job.resumeRequested = true;
    pauseBetweenRounds(job);
    EXPECT_FALSE(job.resumeRequested);
    EXPECT_EQ(events(), std::vector<RunEvent>{RunEvent::Continued});
}

TEST_F(PauseTest, StepAdvancesOneRoundAndPausesAgain) {
    job.setFlag(job.paused, true);
    startRounds();
    ASSERT_TRUE(waitForPause(1));
    EXPECT_EQ(rounds, 0);

    job.setFlag(job.stepRequested, true);
    ASSERT_TRUE(waitForPause(2));
    EXPECT_EQ(rounds, 1);
    EXPECT_FALSE(job.stepRequested);
    EXPECT_TRUE(job.paused);
    EXPECT_EQ(events(), (std::vector<RunEvent>{RunEvent::Paused, RunEvent::Stepped,
                                                RunEvent::Paused}));

    job.setFlag(job.stepRequested, true);
    ASSERT_TRUE(waitForPause(3));
    EXPECT_EQ(rounds, 2);

    job.setFlag(job.stop, true);
    encode.join();
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(events().back(), RunEvent::Stepped);
}

TEST_F(PauseTest, ContinueLeavesThePause) {
    job.setFlag(job.paused, true);
    startRounds();
    ASSERT_TRUE(waitForPause(1));

    // The window's Continue: a resume request, then the pause lifted.
    job.setFlag(job.resumeRequested, true);
    job.setFlag(job.paused, false);
    ASSERT_TRUE(observer.waitUntil(
        [](const RunRecord& r) { return r.count(RunEvent::Continued) == 1; }, kPatience));

    // Pausing again holds the run at the next round boundary.
    job.setFlag(job.paused, true);
    ASSERT_TRUE(waitForPause(2));
    EXPECT_FALSE(job.resumeRequested);
    EXPECT_GE(rounds, 1);
    const int held = rounds;
    job.setFlag(job.stop, true);
    encode.join();
    EXPECT_EQ(rounds, held + 1);
    EXPECT_EQ(observer.record().count(RunEvent::Stepped), 1u);  // the Stop's
}

TEST_F(PauseTest, StopLeavesThePause) {
    job.setFlag(job.paused, true);
    startRounds();
    ASSERT_TRUE(waitForPause(1));
    job.setFlag(job.stop, true);
    encode.join();
    EXPECT_EQ(rounds, 1);
    EXPECT_EQ(events(), (std::vector<RunEvent>{RunEvent::Paused, RunEvent::Stepped}));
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
