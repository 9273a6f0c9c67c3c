/*
 * Checks the rules behind a settings window without drawing one: each test fills a WindowSettings
 * value, calls a rule function on it and reads the changed fields back. That value is the state
 * the rules share, and started() or probed640x480() builds a fresh one for each case, so no case
 * depends on another. Levels run two ways: a slider position becomes a level and a rounded text,
 * while a typed text becomes a level first and moves its slider only when settled. Times go from
 * text to whole frames and back to text. The range and output clamps correct fields in place,
 * whereas runRefusal only reports whether a run may start.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "core/settings_levels.h"
#include "core/settings_rules.h"
#include "core/settings_text.h"
#include "tests/support/settings_fixture.h"

namespace {

// NaN compares false with everything, so a limit written as a plain comparison can let it through.
// The rate tables below expect it to end as 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Infinity lies above every upper limit, so a typed rate settles at 600. As a probed rate it
// counts as no usable rate at all.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The window just after its start: the four-direction diffusion selected.
WindowSettings started() {
    WindowSettings s;
    // The algorithm has to be in place before selectAlgorithm runs, because the selection takes
    // its scale and start positions from this field.
    s.algorithm = BinariseAlgorithm::FourDirectionDiffusion;
    selectAlgorithm(s);
    return s;
}

// A 640 x 480 source at 25 frames per second, 250 frames, probed and unlocked.
WindowSettings probed640x480() {
    WindowSettings s = started();
    // At 25 frames per second one frame lasts 0.040 s and 250 frames last 10 s. The time tables
    // below are worked out from these two numbers.
    fixture::probedAs(s, 640, 480, 25, 250);
    s.cropEnabled = true;
    return s;
}

// ---- Algorithm selection and the level sliders ----

TEST(AlgorithmSelection, WindowStartSetsTheDiffusionLevels) {
    const WindowSettings s = started();
    EXPECT_EQ(s.grayScale, 10);
    EXPECT_EQ(s.thresholdScale, 10);
    // A level is position / scale / 10, so 1600 at scale 10 gives 16 and 12800 gives 128, the
    // levels checked next.
    EXPECT_EQ(s.graySliderPos, 1600);
    EXPECT_EQ(s.thresholdSliderPos, 12800);
    EXPECT_EQ(s.params.grayLevel, 16);
    EXPECT_EQ(s.params.threshold, 128);
    EXPECT_EQ(s.grayText, "16");
    EXPECT_EQ(s.thresholdText, "128");
    EXPECT_TRUE(s.grayEnabled);
}

TEST(AlgorithmSelection, EachAlgorithmSetsItsScaleAndStartPositions) {
    // Before each selection the sliders stand elsewhere and Threshold was
    // selected, so every field the selection sets is seen to change.
    struct Case {
        BinariseAlgorithm algorithm;
        double grayScale;
        int grayPos;
        bool grayEnabled;
        // Follows from the two columns before it: 200 / 5 / 10 = 4 for MultiThreshold, and 700 /
        // 10 / 10 = 7 where the slider stays put.
        double grayLevel;
        const char* grayText;
    };
    const Case cases[] = {
        {BinariseAlgorithm::FourDirectionDiffusion, 10, 1600, true, 16, "16"},
        {BinariseAlgorithm::StandardDiffusion, 10, 1600, true, 16, "16"},
        {BinariseAlgorithm::MultiThreshold, 5, 200, true, 4, "4"},
        // Threshold leaves the gray slider and its scale where they were.
        {BinariseAlgorithm::Threshold, 10, 700, false, 7, "7"},
        // So do the dithers without a gray level.
        {BinariseAlgorithm::Ordered4x4, 10, 700, false, 7, "7"},
        {BinariseAlgorithm::FloydSteinberg, 10, 700, false, 7, "7"},
        {BinariseAlgorithm::SierraLite, 10, 700, false, 7, "7"},
    };
    for (const auto& c : cases) {
        WindowSettings s = started();
        // Passing through Threshold switches the gray slider off, so the algorithms with a gray
        // level must switch it on again instead of finding it on from started().
        s.algorithm = BinariseAlgorithm::Threshold;
        selectAlgorithm(s);
        // No algorithm starts at 700. A gray level of 7 afterwards therefore shows that the
        // selection recomputes the level from the slider even when it leaves the slider alone.
        s.graySliderPos = 700;
        s.thresholdSliderPos = 300;
        s.algorithm = c.algorithm;
        selectAlgorithm(s);
        // The number of the algorithm labels a failure, so the broken row can be told apart.
        const int i = static_cast<int>(c.algorithm);
        EXPECT_EQ(s.grayScale, c.grayScale) << i;
        EXPECT_EQ(s.graySliderPos, c.grayPos) << i;
        EXPECT_EQ(s.grayEnabled, c.grayEnabled) << i;
        EXPECT_DOUBLE_EQ(s.params.grayLevel, c.grayLevel) << i;
        EXPECT_EQ(s.grayText, c.grayText) << i;
        // The threshold slider goes back to 12800 from 300 for each algorithm in the table, with
        // or without a gray level.
        EXPECT_EQ(s.thresholdSliderPos, 12800) << i;
        EXPECT_EQ(s.params.threshold, 128) << i;
        EXPECT_EQ(s.thresholdText, "128") << i;
    }
}

TEST(AlgorithmSelection, ThresholdThenMultiThresholdEnablesGrayAtFour) {
    WindowSettings s = started();
    s.algorithm = BinariseAlgorithm::Threshold;
    selectAlgorithm(s);
    EXPECT_FALSE(s.grayEnabled);
    EXPECT_EQ(s.params.threshold, 128);
    EXPECT_EQ(s.params.grayLevel, 16);  // left alone

    // MultiThreshold has to change scale and position together: 200 / 5 / 10 = 4, while 200 under
    // the old scale of 10 would give 2.
    s.algorithm = BinariseAlgorithm::MultiThreshold;
    selectAlgorithm(s);
    EXPECT_TRUE(s.grayEnabled);
    EXPECT_EQ(s.params.grayLevel, 4);
    EXPECT_EQ(s.grayText, "4");
}

TEST(AlgorithmSelection, NoRadioCheckedOnlyTakesTheLevelsFromTheSliders) {
    WindowSettings s = started();
    s.graySliderPos = 800;
    s.thresholdSliderPos = 5000;
    // Minus one matches no algorithm, so no start positions apply and the scales stay as they
    // were. The levels are still refreshed: 800 / 10 / 10 = 8 and 5000 / 10 / 10 = 50.
    s.algorithm = static_cast<BinariseAlgorithm>(-1);
    selectAlgorithm(s);
    EXPECT_EQ(s.graySliderPos, 800);
    EXPECT_EQ(s.thresholdSliderPos, 5000);
    EXPECT_EQ(s.grayScale, 10);
    EXPECT_EQ(s.params.grayLevel, 8);
    EXPECT_EQ(s.params.threshold, 50);
    EXPECT_EQ(s.thresholdText, "50");
}

TEST(LevelSliders, LevelIsPositionOverScaleOverTenAndTheTextIsRounded) {
    struct Case {
        LevelSlider slider;
        // The scale decides how far a slider reaches: gray position 1600 means 16 at scale 10 but
        // 32 at scale 5.
        double scale;
        int pos;
        // The level keeps the fraction that the text drops. Position 1225 gives a level of 12.25
        // and the text "12".
        double level;
        const char* text;
    };
    const Case cases[] = {
        {LevelSlider::Threshold, 10, 100, 1, "1"},
        {LevelSlider::Threshold, 10, 25600, 256, "256"},
        {LevelSlider::Threshold, 10, 1225, 12.25, "12"},
        {LevelSlider::Threshold, 10, 12850, 128.5, "128"},  // halves round to even
        {LevelSlider::Threshold, 10, 12950, 129.5, "130"},
        {LevelSlider::Gray, 10, 1, 0.01, "0"},
        {LevelSlider::Gray, 10, 1600, 16, "16"},
        {LevelSlider::Gray, 5, 1, 0.02, "0"},
        {LevelSlider::Gray, 5, 1600, 32, "32"},
        {LevelSlider::Gray, 5, 775, 15.5, "16"},
    };
    for (const auto& c : cases) {
        WindowSettings s = started();
        if (c.slider == LevelSlider::Gray) {
            // The scale is set directly instead of by selecting an algorithm, because a selection
            // would also reset the position.
            s.grayScale = c.scale;
            s.graySliderPos = c.pos;
        } else {
            s.thresholdScale = c.scale;
            s.thresholdSliderPos = c.pos;
        }
        // True means the move was taken. The test with a focused level field shows the other
        // answer.
        EXPECT_TRUE(sliderMoved(s, c.slider));
        const bool gray = c.slider == LevelSlider::Gray;
        EXPECT_DOUBLE_EQ(gray ? s.params.grayLevel : s.params.threshold, c.level) << c.pos;
        EXPECT_EQ(gray ? s.grayText : s.thresholdText, c.text) << c.pos;
        // The other slider's level and text are untouched.
        EXPECT_EQ(gray ? s.params.threshold : s.params.grayLevel, gray ? 128 : 16) << c.pos;
    }
}

TEST(LevelSliders, DrawingChangesNothingWhileALevelFieldHasTheFocus) {
    WindowSettings s = started();
    // With the focus in a level field the typed text leads. A redraw that took the slider's
    // position would overwrite what the user is still typing.
    s.levelEditFocused = true;
    s.thresholdText = "30";
    s.params.threshold = 30;
    // Both positions disagree with the levels on purpose: taken, they would give 256 and 0.01
    // instead of 30 and 16.
    s.thresholdSliderPos = 25600;
    s.graySliderPos = 1;
    EXPECT_FALSE(sliderMoved(s, LevelSlider::Threshold));
    EXPECT_FALSE(sliderMoved(s, LevelSlider::Gray));
    EXPECT_EQ(s.params.threshold, 30);
    EXPECT_EQ(s.thresholdText, "30");
    EXPECT_EQ(s.params.grayLevel, 16);
    EXPECT_EQ(s.grayText, "16");
}

// ---- Typed levels and the level timer ----

TEST(TypedLevels, SettleOnTheSliderResolutionAndRange) {
    // Settling multiplies the typed number by scale and ten, drops the fraction, holds the
    // position to 100 to 25600 and computes the level back. So 12.257 becomes 1225.7, then
    // position 1225, then level 12.25.
    struct Case {
        const char* typed;
        int pos;
        double threshold;
        const char* shown;
    };
    const Case cases[] = {
        {"300", 25600, 256, "256"},
        {"12.25", 1225, 12.25, "12"},   // shows 12, uses 12.25
        {"12.257", 1225, 12.25, "12"},  // finer than the slider's steps
        {"64", 6400, 64, "64"},
        {"  64xyz", 6400, 64, "64"},  // the number at the start counts
        {"12,5", 1200, 12, "12"},     // a comma ends the number
        {"", 100, 1, "1"},            // no number: 0, clamped to the lowest
        {"abc", 100, 1, "1"},
        {"0.5", 100, 1, "1"},
        {"-5", 100, 1, "1"},
        {"nan", 100, 1, "1"},
        {"inf", 25600, 256, "256"},
        {"1e400", 25600, 256, "256"},
    };
    for (const auto& c : cases) {
        WindowSettings s = started();
        // Without the focus levelTextEdited ignores the text, and the case would settle the start
        // level instead of the typed one.
        s.levelEditFocused = true;
        s.thresholdText = c.typed;
        ASSERT_TRUE(levelTextEdited(s));
        // The edit itself only takes the typed number as the level. Snapping to the slider's
        // steps, clamping and rewriting the text wait for this call, so half-typed numbers are not
        // changed under the user's hands.
        settleLevels(s);
        EXPECT_EQ(s.thresholdSliderPos, c.pos) << c.typed;
        EXPECT_DOUBLE_EQ(s.params.threshold, c.threshold) << c.typed;
        EXPECT_EQ(s.thresholdText, c.shown) << c.typed;
        // The untouched gray field settles to what it showed.
        EXPECT_EQ(s.graySliderPos, 1600) << c.typed;
        EXPECT_EQ(s.params.grayLevel, 16) << c.typed;
    }
}

TEST(TypedLevels, GrayFollowsTheScaleOfTheAlgorithm) {
    // Gray positions run from 1 to 1600 under both scales, so the same typed 40 ends at 16 with
    // scale 10 and at 32 with scale 5. The lowest position gives 0.01 or 0.02, both shown as "0".
    // With scale 5 a typed 2.55 lands on position 127, which is level 2.54 and text "3".
    struct Case {
        BinariseAlgorithm algorithm;
        const char* typed;
        int pos;
        double grayLevel;
        const char* shown;
    };
    const Case cases[] = {
        {BinariseAlgorithm::FourDirectionDiffusion, "8", 800, 8, "8"},
        {BinariseAlgorithm::FourDirectionDiffusion, "40", 1600, 16, "16"},
        {BinariseAlgorithm::FourDirectionDiffusion, "0", 1, 0.01, "0"},
        {BinariseAlgorithm::MultiThreshold, "4", 200, 4, "4"},
        {BinariseAlgorithm::MultiThreshold, "40", 1600, 32, "32"},
        {BinariseAlgorithm::MultiThreshold, "0", 1, 0.02, "0"},
        {BinariseAlgorithm::MultiThreshold, "2.55", 127, 2.54, "3"},
    };
    for (const auto& c : cases) {
        WindowSettings s = started();
        s.algorithm = c.algorithm;
        // The selection has to come before the typing: it sets the scale used to settle the text,
        // and it would overwrite a gray text typed earlier.
        selectAlgorithm(s);
        s.levelEditFocused = true;
        s.grayText = c.typed;
        ASSERT_TRUE(levelTextEdited(s));
        settleLevels(s);
        EXPECT_EQ(s.graySliderPos, c.pos) << c.typed;
        EXPECT_DOUBLE_EQ(s.params.grayLevel, c.grayLevel) << c.typed;
        EXPECT_EQ(s.grayText, c.shown) << c.typed;
    }
}

TEST(TypedLevels, TextChangesAreIgnoredWithoutTheFocus) {
    WindowSettings s = started();
    // Texts are also rewritten by the rules themselves, in rounded form. Reading such a text back
    // as input would turn a level of 12.25 into 12.
    s.thresholdText = "50";
    EXPECT_FALSE(levelTextEdited(s));
    EXPECT_EQ(s.params.threshold, 128);
}

TEST(TypedLevels, BothTextsAreTakenWhicheverChanged) {
    WindowSettings s = started();
    s.levelEditFocused = true;
    s.grayText = "5";
    s.thresholdText = "77";
    // The call is not told which field changed, so it reads both. The levels already hold 5 and 77
    // before anything is settled.
    ASSERT_TRUE(levelTextEdited(s));
    EXPECT_EQ(s.params.grayLevel, 5);
    EXPECT_EQ(s.params.threshold, 77);
}

TEST(TypedLevels, ADecimalCommaLocaleChangesNothing) {
    // The same locale can be installed under different spellings, so several names are tried and
    // the first that works is used.
    const char* locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    // The result points into storage that a later setlocale call may overwrite, so the name is
    // copied before the locale changes.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* found = nullptr;
    for (const char* name : locales) {
        // setlocale returns null and changes nothing when the locale is not installed.
        if (std::setlocale(LC_ALL, name)) {
            found = name;
            break;
        }
    }
    if (!found) GTEST_SKIP() << "no decimal-comma locale installed";
    // Both results are taken while the comma locale is active. A conversion that followed the
    // locale would stop at the point and read 12, and the seconds would come out as "0,040".
    const double number = leadingNumber("12.25");
    const std::string seconds = secondsText(1, 25);
    // The locale is put back before the checks, so the tests that run later in this process do not
    // inherit it.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(number, 12.25) << found;
    EXPECT_EQ(seconds, "0.040") << found;
}

// ---- Rate, crop and time fields ----

TEST(RangeEdits, CropIsClampedToTheSource) {
    struct Case {
        // A pointer to member lets one loop cover the four crop fields, which share a type but not
        // their limits.
        uint32_t WindowSettings::*field;
        const char* name;
        // An offset may be 0 but must stay below the source size, so 700 becomes 639 in a width of
        // 640. A size runs from 1 to the full source, so 0 becomes 1 and 900 becomes 640.
        uint32_t typed, settled;
    };
    const Case cases[] = {
        {&WindowSettings::cropX, "left", 700, 639},
        {&WindowSettings::cropX, "left", 639, 639},
        {&WindowSettings::cropX, "left", 0, 0},
        {&WindowSettings::cropY, "top", 480, 479},
        {&WindowSettings::cropY, "top", 100, 100},
        {&WindowSettings::cropWidth, "width", 0, 1},
        {&WindowSettings::cropWidth, "width", 900, 640},
        {&WindowSettings::cropWidth, "width", 640, 640},
        {&WindowSettings::cropWidth, "width", 17, 17},
        {&WindowSettings::cropHeight, "height", 0, 1},
        {&WindowSettings::cropHeight, "height", 481, 480},
    };
    for (const auto& c : cases) {
        WindowSettings s = probed640x480();
        // The member access binds tighter than the pointer-to-member operator, so this reads as
        // s.*(c.field).
        s.*c.field = c.typed;
        clampRangeEdits(s);
        EXPECT_EQ(s.*c.field, c.settled) << c.name << " " << c.typed;
    }
}

TEST(RangeEdits, SourceRateIsHeldToZeroOrTheLowestRateTo600) {
    struct Case {
        // Zero, negative rates and NaN settle at 0, and a positive rate is held to 0.01 to 600.
        // The lower limit must not catch 0 itself: 0.005 is lifted to 0.01 while 0 stays 0.
        double typed, settled;
    };
    const Case cases[] = {
        {-1, 0},
        {1000, 600},
        {600, 600},
        {0, 0},
        {29.97, 29.97},
        {kInf, 600},
        {kNaN, 0},
        // Above 0 but too slow to end: lifted to the lowest rate.
        {1e-300, 0.01},
        {0.005, 0.01},
        {0.01, 0.01},
        {0.02, 0.02},
    };
    for (const auto& c : cases) {
        WindowSettings s = probed640x480();
        s.sourceRate = c.typed;
        clampRangeEdits(s);
        EXPECT_EQ(s.sourceRate, c.settled) << c.typed;
    }
}

TEST(RangeEdits, TheRectangleMayReachPastTheFrame) {
    WindowSettings s = probed640x480();
    // Each field is held against the source size on its own, never against the other. 600 and 640
    // are both allowed although together they reach column 1240 of a 640 wide frame.
    s.cropX = 600;
    s.cropWidth = 640;
    clampRangeEdits(s);
    EXPECT_EQ(s.cropX, 600u);
    EXPECT_EQ(s.cropWidth, 640u);
}

TEST(TimeRange, TypedSecondsSettleToFramesOfTheSource) {
    // Seconds times the rate, cut to a whole number, give the frame, and the shown text is
    // computed back from that frame. An end of "5.999" is 149.975, so frame 149, shown as "5.960".
    struct Case {
        uint32_t firstFrame;
        uint32_t endBefore;  // the end in effect when the timer fires
        const char* start;
        const char* end;
        // The start is settled first, between the first frame and the old end less one. The end
        // then lies between the new start plus one and the frame count. With an old end of 100, a
        // start of "6" is frame 150 and drops to 99, while an end of "8" may still become 200.
        uint32_t startFrame, endFrame;
        const char* startShown;
        const char* endShown;
    };
    const Case cases[] = {
        // The probe of a 25 fps clip: first frame 0, 250 frames.
        {0, 250, "0.000", "10.000", 0, 250, "0.000", "10.000"},
        {0, 250, "0", "20", 0, 250, "0.000", "10.000"},
        {0, 250, "1", "5", 25, 125, "1.000", "5.000"},
        {0, 250, " 1.03s", "5.999", 25, 149, "1.000", "5.960"},
        // A source whose first position is 1.
        {1, 250, "0", "20", 1, 250, "0.040", "10.000"},
        // A start beyond the end becomes the end frame less one.
        {0, 250, "20", "10", 249, 250, "9.960", "10.000"},
        // The start is held against the end in effect, not the new one.
        {0, 100, "6", "8", 99, 200, "3.960", "8.000"},
        // A start on the end is held one frame before it.
        {0, 250, "10", "10", 249, 250, "9.960", "10.000"},
        // An end before the start becomes the start plus one.
        {0, 250, "5", "2", 125, 126, "5.000", "5.040"},
        // An end shorter than one frame keeps one frame: an end frame of 0
        // would be no end at all.
        {0, 250, "-3", "abc", 0, 1, "0.000", "0.040"},
        {0, 250, "0", "0.03", 0, 1, "0.000", "0.040"},
        {0, 250, "1", "1.001", 25, 26, "1.000", "1.040"},
        {0, 250, "1e300", "1e300", 249, 250, "9.960", "10.000"},
        {0, 250, "nan", "inf", 0, 250, "0.000", "10.000"},
    };
    for (const auto& c : cases) {
        WindowSettings s = probed640x480();
        s.firstFrame = c.firstFrame;
        // Set after the probe values, since the start is limited by whatever end is stored when
        // settleTimeRange is called.
        s.endFrame = c.endBefore;
        s.startTimeText = c.start;
        s.endTimeText = c.end;
        settleTimeRange(s);
        EXPECT_EQ(s.startFrame, c.startFrame) << c.start << " " << c.end;
        EXPECT_EQ(s.endFrame, c.endFrame) << c.start << " " << c.end;
        // The text is rewritten even when the frame was acceptable, so "0" comes back as "0.000".
        EXPECT_EQ(s.startTimeText, c.startShown) << c.start << " " << c.end;
        EXPECT_EQ(s.endTimeText, c.endShown) << c.start << " " << c.end;
    }
}

TEST(TimeRange, SecondsUseTheProbedRateNotTheTypedSourceRate) {
    WindowSettings s = probed640x480();
    // Were the typed rate used, 2 s and 4 s would give frames 100 and 200 instead of 50 and 100.
    s.sourceRate = 50;
    s.startTimeText = "2";
    s.endTimeText = "4";
    settleTimeRange(s);
    EXPECT_EQ(s.startFrame, 50u);
    EXPECT_EQ(s.endFrame, 100u);
}

TEST(TimeRange, FractionalRatesTruncateToWholeFrames) {
    WindowSettings s = probed640x480();
    s.probedRate = 29.97;
    // The count has to rise along with the rate, or the typed end would be held at frame 250.
    s.frameCount = 300;
    s.endFrame = 300;
    s.startTimeText = "1";
    s.endTimeText = "10.01";
    settleTimeRange(s);
    EXPECT_EQ(s.startFrame, 29u);         // 29.97 truncated
    EXPECT_EQ(s.startTimeText, "0.968");  // 29 / 29.97
    EXPECT_EQ(s.endFrame, 299u);          // 299.9997 truncated
    // 299 / 29.97 is 9.9766. Read back, 9.977 gives 299.01 and is cut to 299 again, so the rounded
    // text still names the same frame.
    EXPECT_EQ(s.endTimeText, "9.977");
}

TEST(TimeRange, AStartPastAnEndOfZeroWrapsToTheLargestFrame) {
    // A still picture reports no frame count, so its end is 0; the start then
    // wraps in unsigned arithmetic, which the job reads as a start of 0.
    WindowSettings s = probed640x480();
    // The frame count is the upper limit of the end, so the typed 1 s, 25 frames, is held to 0
    // here.
    s.frameCount = 0;
    s.endFrame = 0;
    s.startTimeText = "1";
    s.endTimeText = "1";
    settleTimeRange(s);
    EXPECT_EQ(s.startFrame, 4294967295u);
    EXPECT_EQ(s.endFrame, 0u);
    EXPECT_EQ(s.endTimeText, "0.000");
}

TEST(TimeRange, ARateOfZeroKeepsTheFramesAndShowsZeroTimes) {
    // None of these rates can turn seconds into frames: zero and negative rates give no forward
    // time, and the other two are not finite numbers.
    for (const double rate : {0.0, -25.0, kNaN, kInf}) {
        WindowSettings s = probed640x480();
        s.probedRate = rate;
        // The stored frames match neither 0 nor the typed seconds, so a conversion that ran anyway
        // would be noticed.
        s.startFrame = 10;
        s.endFrame = 200;
        s.startTimeText = "3";
        s.endTimeText = "7";
        settleTimeRange(s);
        EXPECT_EQ(s.startFrame, 10u) << rate;
        EXPECT_EQ(s.endFrame, 200u) << rate;
        EXPECT_EQ(s.startTimeText, "0.000") << rate;
        EXPECT_EQ(s.endTimeText, "0.000") << rate;
    }
}

TEST(SecondsText, ThreeDecimalsAsPrintfRoundsThem) {
    struct Case {
        uint32_t frame;
        double rate;
        const char* text;
    };
    // 1/16 is exactly 0.0625 and 3/16 exactly 0.1875, true ties that go to the even digit: 0.062
    // and 0.188. Dividing 1 by 1e-320 overflows to infinity, which is shown as zero, like a rate
    // of 0. The last row is the largest 32-bit frame number.
    const Case cases[] = {
        {1, 25, "0.040"},
        {250, 25, "10.000"},
        {300, 25, "12.000"},
        {1, 8, "0.125"},
        {1, 16, "0.062"},
        {3, 16, "0.188"},
        {10, 3, "3.333"},
        {0, 0, "0.000"},
        {250, 0, "0.000"},
        {1, 1e-320, "0.000"},
        {4294967295u, 25, "171798691.800"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(secondsText(c.frame, c.rate), c.text) << c.frame << " / " << c.rate;
    }
}

// ---- Output fields ----

TEST(OutputEdits, SizeAndRateAreClamped) {
    // Width is held to 1 to 1920 and height to 1 to 1080, each without regard to the other, so
    // 5000 x 64 becomes 1920 x 64 and the shape is not kept. The rate follows the same rule as the
    // source rate.
    struct Case {
        uint32_t width, height;
        double rate;
        uint32_t settledWidth, settledHeight;
        double settledRate;
    };
    const Case cases[] = {
        {128, 64, 1000, 128, 64, 600},    {0, 64, 30, 1, 64, 30},
        {5000, 64, 30, 1920, 64, 30},     {1920, 1080, 600, 1920, 1080, 600},
        {128, 2000, 30, 128, 1080, 30},   {128, 0, 30, 128, 1, 30},
        {128, 64, 0, 128, 64, 0},         {128, 64, -5, 128, 64, 0},
        {128, 64, 12.5, 128, 64, 12.5},   {128, 64, kNaN, 128, 64, 0},
        {128, 64, 1e-300, 128, 64, 0.01},
    };
    for (const auto& c : cases) {
        WindowSettings s = started();
        s.params.outWidth = c.width;
        s.params.outHeight = c.height;
        s.outputRate = c.rate;
        clampOutputEdits(s);
        EXPECT_EQ(s.params.outWidth, c.settledWidth) << c.width;
        EXPECT_EQ(s.params.outHeight, c.settledHeight) << c.height;
        EXPECT_EQ(s.outputRate, c.settledRate) << c.rate;
    }
}

// ---- Fit check boxes ----

TEST(FitBoxes, TheBoxesOfARowExcludeEachOther) {
    struct Case {
        bool autoFit, fill;  // the row's boxes after the click
        FitBox clicked;
        bool autoFitAfter, fillAfter;
        // The mode follows from the boxes after exclusion: the one still set decides, and with
        // neither set the picture is centred.
        FitMode mode;
    };
    const Case cases[] = {
        {true, true, FitBox::FillInput, false, true, FitMode::Fill},
        {false, false, FitBox::FillInput, false, false, FitMode::Centre},
        {true, true, FitBox::AutoFitInput, true, false, FitMode::AutoFit},
        {false, false, FitBox::AutoFitInput, false, false, FitMode::Centre},
        {true, true, FitBox::FillOutput, false, true, FitMode::Fill},
        {false, false, FitBox::FillOutput, false, false, FitMode::Centre},
        {true, true, FitBox::AutoFitOutput, true, false, FitMode::AutoFit},
        {false, false, FitBox::AutoFitOutput, false, false, FitMode::Centre},
    };
    for (const auto& c : cases) {
        WindowSettings s = started();
        const bool input = c.clicked == FitBox::AutoFitInput || c.clicked == FitBox::FillInput;
        // These references point into s, so they show the row's boxes both before and after the
        // click.
        bool& autoFit = input ? s.autoFitInput : s.autoFitOutput;
        bool& fill = input ? s.fillInput : s.fillOutput;
        autoFit = c.autoFit;
        fill = c.fill;
        // Copied after the row is set up and before the click, so a difference in the other row
        // can only come from fitBoxClicked.
        const WindowSettings before = s;
        fitBoxClicked(s, c.clicked);
        const int i = static_cast<int>(c.clicked);
        EXPECT_EQ(autoFit, c.autoFitAfter) << i;
        EXPECT_EQ(fill, c.fillAfter) << i;
        EXPECT_EQ(input ? s.inputFit : s.outputFit, c.mode) << i;
        // The other row is untouched.
        EXPECT_EQ(input ? s.outputFit : s.inputFit, input ? before.outputFit : before.inputFit);
        EXPECT_EQ(input ? s.autoFitOutput : s.autoFitInput,
                  input ? before.autoFitOutput : before.autoFitInput);
    }
}

// ---- Whether a run may start ----

TEST(RunRefusal, RatesMustBeAboveZero) {
    struct Case {
        double sourceRate, outputRate;
        bool refused;
    };
    // NaN has to be refused too, which needs a test for "not above zero": asking whether NaN is
    // zero or less would answer no and let the run start.
    const Case cases[] = {
        {25, 30, false}, {0.5, 600, false}, {0, 30, true},    {25, 0, true},
        {0, 0, true},    {kNaN, 30, true},  {25, kNaN, true}, {-1, 30, true},
    };
    for (const auto& c : cases) {
        // Starting from a probed source leaves the rates as the only thing that can stand in the
        // way of a run.
        WindowSettings s = probed640x480();
        s.sourceRate = c.sourceRate;
        s.outputRate = c.outputRate;
        const auto refusal = runRefusal(s);
        EXPECT_EQ(refusal.has_value(), c.refused) << c.sourceRate << " " << c.outputRate;
        // An empty result means the run may start, and it must not be dereferenced, so the reason
        // is compared only when there is one.
        if (refusal) {
            EXPECT_EQ(*refusal, RunRefusal::RateNotAboveZero);
        }
    }
}

}  // namespace
