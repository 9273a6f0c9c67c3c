#include "core/frame_timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

bool sameState(const RateState& a, const RateState& b) {
    // Bitwise, so that a rate that is not a number still compares equal to itself.
    return std::memcmp(&a.savedSourceRate, &b.savedSourceRate, sizeof(double)) == 0 &&
           std::memcmp(&a.savedOutputRate, &b.savedOutputRate, sizeof(double)) == 0 &&
           a.lastInput == b.lastInput && a.lastOutput == b.lastOutput &&
           a.repeating == b.repeating && a.counter == b.counter && a.limit == b.limit &&
           a.fraction == b.fraction && a.accumulator == b.accumulator;
}

// Asks needNextInput exactly as the process thread does: before producing, after
// each produced frame, and at the end of the round a peek for the next input
// frame. Checks on the way that no peek changes the state and that every
// announced skip is kept by the next round.
class ProcessLoop {
public:
    explicit ProcessLoop(RateState& state) : st_(state) {}

    // One round on the next input frame; returns the output frames it yields.
    int round(double s, double d) {
        ++inputCount_;
        int produced = 0;
        if (!needNextInput(st_, inputCount_, outputCount_, s, d, false)) {
            for (;;) {
                ++outputCount_;
                ++produced;
                if (needNextInput(st_, inputCount_, outputCount_, s, d, false)) break;
                ++repeated_;
                // A stuck state would yield frames forever; no test rate comes near this.
                if (produced > 1000) {
                    ADD_FAILURE() << "input " << inputCount_ << " never lets go";
                    break;
                }
            }
        }
        EXPECT_EQ(skipAnnounced_, produced == 0) << "input " << inputCount_;
        const RateState before = st_;
        skipAnnounced_ = needNextInput(st_, inputCount_ + 1, outputCount_, s, d, true);
        EXPECT_TRUE(sameState(before, st_)) << "a peek changed the state at " << inputCount_;
        if (skipAnnounced_) ++skipped_;
        return produced;
    }

    std::vector<int> rounds(int count, double s, double d) {
        std::vector<int> yields;
        for (int r = 0; r < count; ++r) yields.push_back(round(s, d));
        return yields;
    }

    uint32_t skipped() const { return skipped_; }
    uint32_t repeated() const { return repeated_; }
    uint32_t outputCount() const { return outputCount_; }

private:
    RateState& st_;
    uint32_t inputCount_ = 0;
    uint32_t outputCount_ = 0;
    uint32_t skipped_ = 0;
    uint32_t repeated_ = 0;
    bool skipAnnounced_ = false;
};

TEST(NeedNextInput, OutputFramesPerInputFrame) {
    struct Case {
        double s, d;
        std::vector<int> yields;
    };
    const Case cases[] = {
        {25, 25, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {15, 30, {1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {10, 25, {1, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2}},
        {30, 15, {1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
        // Frames 1, 2, 5, 7, 10, 12, 15, ... yield one each.
        {25, 10, {1, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1}},
        // From a ratio of 3 on, the first input frame yields n - 1 frames: the
        // balance starts at 0 and only reaches the limit n - 1 after n - 1 frames.
        {10, 30, {2, 3, 3, 3, 3, 3, 3, 3}},
        {25, 100, {3, 4, 4, 4, 4, 4}},
        {10, 35, {2, 3, 4, 3, 4, 3, 4}},
        // Dropping by 3: frames 1 and 2 yield, then every third.
        {30, 10, {1, 1, 0, 0, 1, 0, 0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        RateState st;
        ProcessLoop loop(st);
        EXPECT_EQ(loop.rounds(static_cast<int>(c.yields.size()), c.s, c.d), c.yields)
            << c.s << " -> " << c.d;
    }
}

TEST(NeedNextInput, LongRunKeepsTheRateRatio) {
    struct Case {
        double s, d;
    };
    const Case cases[] = {{25, 25},    {15, 30},     {10, 25},     {30, 15}, {25, 10},
                          {29.97, 25}, {23.976, 60}, {60, 23.976}, {10, 30}, {30, 10}};
    for (const auto& c : cases) {
        RateState st;
        ProcessLoop loop(st);
        const int inputs = 3000;
        loop.rounds(inputs, c.s, c.d);
        // Within a few frames of what the ratio asks for, however long the run.
        EXPECT_NEAR(loop.outputCount(), inputs * c.d / c.s, 3.0) << c.s << " -> " << c.d;
    }
}

TEST(NeedNextInput, EqualRatesNeitherSkipNorRepeat) {
    RateState st;
    ProcessLoop loop(st);
    loop.rounds(500, 30, 30);
    EXPECT_EQ(loop.skipped(), 0u);
    EXPECT_EQ(loop.repeated(), 0u);
    EXPECT_EQ(loop.outputCount(), 500u);
}

TEST(NeedNextInput, SkipsAndRepeatsAreCounted) {
    struct Case {
        double s, d;
        uint32_t skipped, repeated;
    };
    // 12 input frames of the table above; the last round's peek counts too.
    const Case cases[] = {{15, 30, 0, 11}, {30, 15, 6, 0}, {25, 10, 7, 0}};
    for (const auto& c : cases) {
        RateState st;
        ProcessLoop loop(st);
        loop.rounds(12, c.s, c.d);
        EXPECT_EQ(loop.skipped(), c.skipped) << c.s << " -> " << c.d;
        EXPECT_EQ(loop.repeated(), c.repeated) << c.s << " -> " << c.d;
    }
}

TEST(NeedNextInput, EveryRunStartsAfresh) {
    RateState st;
    ProcessLoop first(st);
    first.rounds(7, 10, 25);  // leaves the balance mid-cycle
    ProcessLoop second(st);
    EXPECT_EQ(second.rounds(6, 10, 25), (std::vector<int>{1, 2, 3, 2, 3, 2}));
}

TEST(NeedNextInput, RateChangeMidRunStartsAfresh) {
    struct Case {
        const char* name;
        double s1, d1, s2, d2;
        std::vector<int> before, after;
    };
    const Case cases[] = {
        // The source rate is edited from 25 to 12.5: the first decision at the
        // new rates produces, then every input yields two.
        {"to repeating", 25, 25, 12.5, 25, {1, 1, 1}, {1, 2, 2, 2}},
        // From dropping to equal rates, after a round that announced no skip.
        {"to equal", 30, 15, 15, 15, {1, 1, 0}, {1, 1, 1, 1}},
        // From repeating to dropping: a fresh balance starts at n - 1.
        {"to dropping", 15, 30, 60, 30, {1, 2, 2}, {1, 1, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        RateState st;
        ProcessLoop loop(st);
        EXPECT_EQ(loop.rounds(static_cast<int>(c.before.size()), c.s1, c.d1), c.before) << c.name;
        EXPECT_EQ(loop.rounds(static_cast<int>(c.after.size()), c.s2, c.d2), c.after) << c.name;
    }
}

TEST(NeedNextInput, PeekAtChangedRatesPredictsTheFreshStart) {
    // 30 -> 15 after input 2: the next input would be skipped at the old rates.
    RateState st;
    ProcessLoop loop(st);
    loop.rounds(2, 30, 15);
    EXPECT_TRUE(needNextInput(st, 3, 2, 30, 15, true));
    // The rates change before the end-of-round peek: the next real decision
    // starts afresh and produces, so the peek must not announce a skip.
    const RateState before = st;
    EXPECT_FALSE(needNextInput(st, 3, 2, 15, 15, true));
    EXPECT_TRUE(sameState(before, st));
    EXPECT_FALSE(needNextInput(st, 3, 2, 15, 15, false));
}

TEST(NeedNextInput, PeekNeverChangesTheNextAnswer) {
    for (const auto& [s, d] :
         {std::pair{25.0, 25.0}, {15.0, 30.0}, {10.0, 25.0}, {30.0, 15.0}, {25.0, 10.0}}) {
        RateState peeked, plain;
        uint32_t i = 1, o = 0;
        for (int call = 0; call < 60; ++call) {
            // Peeks at every count nearby, then the same real decision on both states.
            for (uint32_t di = 0; di < 3; ++di) {
                for (uint32_t dout = 0; dout < 3; ++dout)
                    needNextInput(peeked, i + di, o + dout, s, d, true);
            }
            const bool answer = needNextInput(plain, i, o, s, d, false);
            EXPECT_EQ(needNextInput(peeked, i, o, s, d, false), answer) << s << " -> " << d;
            ASSERT_TRUE(sameState(peeked, plain)) << s << " -> " << d;
            if (answer) {
                ++i;
            } else {
                ++o;
            }
        }
    }
}

TEST(NeedNextInput, UnusableRatesRunAsEqualRates) {
    struct Case {
        const char* name;
        double s, d;
    };
    const Case cases[] = {
        {"source 0", 0, 25},          {"output 0", 25, 0},      {"both 0", 0, 0},
        {"source NaN", kNaN, 25},     {"output NaN", 25, kNaN}, {"both NaN", kNaN, kNaN},
        {"source inf", kInf, 25},     {"output inf", 25, kInf}, {"negative source", -25, 25},
        {"negative output", 25, -10},
    };
    for (const auto& c : cases) {
        RateState st;
        ProcessLoop loop(st);
        EXPECT_EQ(loop.rounds(6, c.s, c.d), (std::vector<int>(6, 1))) << c.name;
        EXPECT_EQ(loop.skipped(), 0u) << c.name;
        EXPECT_EQ(loop.repeated(), 0u) << c.name;
    }
}

TEST(NeedNextInput, HugeRatioIsHeldAtTheLargestWholeNumber) {
    // Dropping: frames 1 and 2, then a skip for every input within reach.
    for (const auto& [s, d] : {std::pair{1e12, 1.0}, {1e300, 1e-300}}) {
        RateState st;
        ProcessLoop loop(st);
        std::vector<int> expected(50, 0);
        expected[0] = expected[1] = 1;
        EXPECT_EQ(loop.rounds(50, s, d), expected) << s << " -> " << d;
        EXPECT_EQ(st.limit, std::numeric_limits<int32_t>::max() - 1);
    }
    // Repeating: the first input frame keeps producing.
    for (const auto& [s, d] : {std::pair{1.0, 1e12}, {1e-300, 1e300}}) {
        RateState st;
        EXPECT_FALSE(needNextInput(st, 1, 0, s, d, false));
        for (uint32_t o = 1; o <= 1000; ++o) ASSERT_FALSE(needNextInput(st, 1, o, s, d, false));
        EXPECT_EQ(st.limit, std::numeric_limits<int32_t>::max() - 1);
    }
}

TEST(SeekPosition, MillisecondsOfTheStartFrame) {
    struct Case {
        uint32_t startFrame;
        double captureRate;
        double ms;
    };
    const Case cases[] = {
        {0, 25, 0},
        {250, 25, 10000},
        {300, 29.97, 300000 / 29.97},
        {4294967, 25, 171798680},
        // Past 4294967 frames the product needs more than 32 bits.
        {4294968, 25, 171798720},
        {4294967295u, 30, 143165576500},
        {250, 0, 0},
        {250, -25, 0},
        {250, kNaN, 0},
        {250, kInf, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(seekPositionMs(c.startFrame, c.captureRate), c.ms)
            << c.startFrame << " at " << c.captureRate;
    }
}

TEST(RangeEnded, ReachedOrPassedWithoutWrapUnlessOpen) {
    struct Case {
        uint32_t startOut, outputCount, endOut;
        bool open, ended;
    };
    const Case cases[] = {
        {0, 250, 250, false, true},
        {0, 249, 250, false, false},
        {0, 251, 250, false, true},  // a round of repeats stepped past the end
        {120, 240, 360, false, true},
        {120, 239, 360, false, false},
        {120, 360, 360, false, true},
        // No wrap: a start near the top does not make the sum small.
        {0xFFFFFFF0u, 0x20, 0xFFFFFFFFu, false, true},
        {0xFFFFFFF0u, 0x0E, 0xFFFFFFFFu, false, false},
        {5, 1, 5, false, true},  // a range shorter than one output frame
        // Open ranges end with the source, whatever endOut's low bits say.
        {0, 4294967295u, 4294967295u, true, false},
        {0, 20, 10, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rangeEnded(c.startOut, c.outputCount, c.endOut, c.open), c.ended)
            << c.startOut << " + " << c.outputCount << " vs " << c.endOut << " open " << c.open;
    }
}

TEST(PreviewInterval, TruncatedMillisecondsAtTheFasterRate) {
    struct Case {
        double rate;
        uint32_t ms;
    };
    const Case cases[] = {
        {30, 23},
        {25, 28},
        {10, 71},
        {1, 711},
        {0.5, 1422},
        {1000, 0},
        {0, 0},
        {-5, 0},
        {kNaN, 0},
        {kInf, 0},
        {1e-300, std::numeric_limits<uint32_t>::max()},
    };
    for (const auto& c : cases) EXPECT_EQ(previewIntervalMs(c.rate), c.ms) << c.rate;
}

}  // namespace
