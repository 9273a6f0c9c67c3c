/*
 * Checks how a colour frame becomes a black and white one: the table of algorithms, the cut that
 * Threshold and MultiThreshold apply, the rules shared by the four algorithms run here, and
 * inversion. Most tests go through run(), which calls binariseWith on an empty output, and compare
 * the result with an image built independently by cutAndMark or markedUniform. Both helpers call
 * stampMark last, at the same place (1, 1), because the binarised frames carry that mark too.
 * One-row frames avoid it, so their pixels can be compared as plain text art.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "imaging/binarise.h"
#include "imaging/frame_mark.h"
#include "tests/imaging/imaging_fixtures.h"

namespace {

using fixtures::bgrOfGray;
using fixtures::randomImage;
using fixtures::sameImage;
using fixtures::uniformBgr;

// The tests that loop over this array run these four; the table test below lists ten, and the
// other six are checked there only for their entries.
const BinariseAlgorithm kAllAlgorithms[] = {
    BinariseAlgorithm::FourDirectionDiffusion, BinariseAlgorithm::StandardDiffusion,
    BinariseAlgorithm::MultiThreshold, BinariseAlgorithm::Threshold};

// An EXPECT rather than an ASSERT, since gtest's ASSERT cannot be used in a function that returns
// a value. On failure the caller still gets out, which may be empty.
cv::Mat run(BinariseAlgorithm fn, const cv::Mat& source, uint32_t counter, double g, double T) {
    cv::Mat out;
    EXPECT_EQ(binariseWith(algorithmOf(fn), source, out, counter, g, T), 0);
    return out;
}

// gray > cut is light, then the mark on top: what a plain cut must give.
cv::Mat cutAndMark(const cv::Mat& source, double cut) {
    cv::Mat gray, out;
    cv::cvtColor(source, gray, cv::COLOR_BGR2GRAY);
    // OpenCV's comparison gives 255 where it holds and 0 elsewhere, so this is already a
    // two-valued frame. The mark has to be stamped after it, as the assignment replaces the whole
    // of out.
    out = (gray > cut);
    stampMark(out, 1, 1);
    return out;
}

// A uniform W x H frame of value v with the mark stamped: what all-black and
// all-white sources give.
cv::Mat markedUniform(int width, int height, int value) {
    // cv::Mat takes rows before columns, hence height first. The value need not be 0 or 255: some
    // tests pass 77, so that the pixels the mark wrote stand out from the background.
    cv::Mat m(height, width, CV_8UC1, cv::Scalar(value));
    stampMark(m, 1, 1);
    return m;
}

// ---- the table ------------------------------------------------------------------

TEST(BinariseTable, DescribesEveryAlgorithm) {
    struct Case {
        BinariseAlgorithm algorithm;
        std::string name;
        int scale, positionOnSelect;
        bool holds;
    };
    const Case cases[] = {
        {BinariseAlgorithm::FourDirectionDiffusion, "four-direction", 10, 1600, false},
        {BinariseAlgorithm::StandardDiffusion, "standard", 10, 1600, false},
        {BinariseAlgorithm::MultiThreshold, "multi-threshold", 5, 200, false},
        {BinariseAlgorithm::Threshold, "threshold", 0, 0, false},
        {BinariseAlgorithm::Ordered2x2, "ordered-2x2", 0, 0, false},
        {BinariseAlgorithm::Ordered4x4, "ordered-4x4", 0, 0, false},
        {BinariseAlgorithm::Ordered8x8, "ordered-8x8", 0, 0, false},
        {BinariseAlgorithm::FloydSteinberg, "floyd-steinberg", 0, 0, true},
        {BinariseAlgorithm::Atkinson, "atkinson", 0, 0, true},
        {BinariseAlgorithm::SierraLite, "sierra-lite", 0, 0, true},
    };
    // An algorithm added without a row in cases stops the test here, before the entries are
    // compared.
    ASSERT_EQ(algorithmCount(), static_cast<int>(std::size(cases)));
    for (const auto& c : cases) {
        const Algorithm& info = algorithmOf(c.algorithm);
        EXPECT_EQ(info.name, c.name);
        // Name and enum value must lead to each other: the name read from the entry finds the same
        // algorithm again.
        EXPECT_EQ(algorithmNamed(c.name), c.algorithm) << c.name;
        EXPECT_EQ(info.grayScale, c.scale) << c.name;
        EXPECT_EQ(info.grayPosOnSelect, c.positionOnSelect) << c.name;
        EXPECT_EQ(info.holds, c.holds) << c.name;
        EXPECT_NE(info.step, nullptr) << c.name;
        EXPECT_STRNE(info.label, "") << c.name;
        // The window's radio buttons are the first algorithms' own.
        EXPECT_EQ(info.radioLabel != nullptr, static_cast<int>(c.algorithm) < kRadioAlgorithmCount)
            << c.name;
    }
    // Lookup is case-sensitive, so "Threshold" does not find "threshold", and an empty name finds
    // nothing.
    EXPECT_FALSE(algorithmNamed("Threshold"));
    EXPECT_FALSE(algorithmNamed(""));
    // One past the last value and -1 both fall back to the four-direction entry. Comparing
    // addresses shows that it is the same entry and not an equal copy.
    const Algorithm& fallback = algorithmOf(BinariseAlgorithm::FourDirectionDiffusion);
    EXPECT_EQ(&algorithmOf(static_cast<BinariseAlgorithm>(algorithmCount())), &fallback);
    EXPECT_EQ(&algorithmOf(static_cast<BinariseAlgorithm>(-1)), &fallback);
}

// ---- Threshold ------------------------------------------------------------------

TEST(ThresholdFrame, UniformFramesGiveTheirCutPlusTheMark) {
    struct Case {
        int gray;
        double T;
        int expected;
    };
    // The cut is the integer part of T and a pixel must be strictly above it. T 254.99 cuts at
    // 254, so gray 255 is light; T 255 cuts at 255, which 255 does not exceed, so from there on
    // even white turns black.
    const Case cases[] = {
        {0, 1, 0},          {0, 128, 0},   {0, 256, 0},     {255, 1, 255}, {255, 128, 255},
        {255, 254.99, 255}, {255, 255, 0}, {255, 255.5, 0}, {255, 256, 0},
    };
    for (const auto& c : cases) {
        const cv::Mat out =
            run(BinariseAlgorithm::Threshold, uniformBgr(64, 12, c.gray), 0, 4, c.T);
        EXPECT_TRUE(sameImage(out, markedUniform(64, 12, c.expected)))
            << "gray " << c.gray << " T " << c.T;
    }
}

// In the art '#' is dark and '.' is light. T 127.5 cuts at 127, so 127 stays dark and 128 is
// light; rounding up to 128 would darken 128 as well.
TEST(ThresholdFrame, LightsOnlyAboveTheIntegerPartOfT) {
    struct Case {
        double T;
        std::vector<int> gray;
        std::string expected;
    };
    const Case cases[] = {
        {1, {0, 1, 2, 3, 255}, "##..."},
        {127.5, {126, 127, 128, 129, 255}, "##..."},
        {128, {127, 128, 129, 130, 0}, "##..#"},
        {254.5, {253, 254, 255, 255, 0}, "##..#"},
    };
    for (const auto& c : cases) {
        // One row: the mark has no row 1 to draw on.
        const cv::Mat out =
            run(BinariseAlgorithm::Threshold, bgrOfGray(fixtures::grayOf({c.gray})), 0, 0, c.T);
        EXPECT_EQ(fixtures::artOf(out)[0], c.expected) << "T " << c.T;
    }
}

// The mark starts at row 1, column 1, and a 1 x 1 frame has neither, so the single pixel shows the
// bare cut: 200 is above 128, 100 is not.
TEST(ThresholdFrame, OnePixelFrameIsCutAndCarriesNoMark) {
    EXPECT_EQ(run(BinariseAlgorithm::Threshold, uniformBgr(1, 1, 200), 0, 0, 128).at<uint8_t>(0, 0),
              255);
    EXPECT_EQ(run(BinariseAlgorithm::Threshold, uniformBgr(1, 1, 100), 0, 0, 128).at<uint8_t>(0, 0),
              0);
}

// The expected image also comes from stampMark, so this shows that binarising a small frame clips
// the mark just as stampMark does, not which pixels are left of it.
TEST(ThresholdFrame, SmallFramesCarryAClippedMark) {
    struct Case {
        int width, height;
    };
    const Case cases[] = {{55, 9}, {54, 9}, {55, 8}, {30, 5}, {2, 12}, {80, 2}};
    for (const auto& c : cases) {
        const cv::Mat source = randomImage(c.width, c.height, CV_8UC3, 18);
        EXPECT_TRUE(sameImage(run(BinariseAlgorithm::Threshold, source, 0, 0, 128),
                              cutAndMark(source, 128)))
            << c.width << "x" << c.height;
    }
}

TEST(ThresholdFrame, UsesTheStandardLuma) {
    // Pure blue, green and red of 255 give gray 29, 150 and 76.
    cv::Mat source(1, 3, CV_8UC3);
    // Pixels are in BGR order, so the three columns are blue, green and red.
    source.at<cv::Vec3b>(0, 0) = {255, 0, 0};
    source.at<cv::Vec3b>(0, 1) = {0, 255, 0};
    source.at<cv::Vec3b>(0, 2) = {0, 0, 255};
    EXPECT_EQ(fixtures::artOf(run(BinariseAlgorithm::Threshold, source, 0, 0, 28))[0], "...");
    // Each T from here on equals one of the grays, and a gray equal to the cut is dark. Blue goes
    // at 29, red at 76 and green at 150, while T 28 above leaves the three light.
    EXPECT_EQ(fixtures::artOf(run(BinariseAlgorithm::Threshold, source, 0, 0, 29))[0], "#..");
    EXPECT_EQ(fixtures::artOf(run(BinariseAlgorithm::Threshold, source, 0, 0, 76))[0], "#.#");
    EXPECT_EQ(fixtures::artOf(run(BinariseAlgorithm::Threshold, source, 0, 0, 150))[0], "###");
}

// ---- MultiThreshold -------------------------------------------------------------

TEST(MultiThresholdCut, CyclesThroughRisingCuts) {
    struct Case {
        double g, T;
        std::vector<double> cuts;  // for counters 0, 1, 2, ...
    };
    // For whole g from 2 up the cycle has g - 1 cuts: g 3 gives 73, 145, then 73 again at counter
    // 2. Below g 1.5 the counter has no effect and the cut is the integer part of T, so 127.5
    // gives 127. T moves the spacing: with g 4, T 1 spreads the cuts to 0, 113, 226, while T 256
    // draws them together at 113, 113, 112.
    const Case cases[] = {
        {0.02, 128, {128, 128, 128}},
        {1.49, 128, {128, 128}},
        {2, 128, {102, 102}},
        {3, 128, {73, 145, 73, 145}},
        {4, 128, {56, 113, 169, 56, 113, 169}},
        {8, 128, {30, 60, 89, 119, 149, 179, 209, 30}},
        {4, 1, {0, 113, 226, 0}},
        {4, 256, {113, 113, 112, 113}},
        {1, 127.5, {127, 127}},
    };
    for (const auto& c : cases)
        for (size_t k = 0; k < c.cuts.size(); ++k)
            EXPECT_EQ(multiThresholdCut(static_cast<uint32_t>(k), c.g, c.T), c.cuts[k])
                << "g " << c.g << " T " << c.T << " counter " << k;
}

TEST(MultiThresholdCut, WidestCycleRunsAboveTheGrayRange) {
    // g = 32, T = 1: a cycle of 31 frames; from k = 17 on every cut is above 254.
    for (uint32_t k = 0; k < 31; ++k) {
        const double t = multiThresholdCut(k, 32, 1);
        // Comparing the two conditions checks both sides at once: cuts up to k = 16 must be at
        // most 254, and those from 17 to 30 above it.
        EXPECT_EQ(t > 254, k >= 17) << "k " << k << " cut " << t;
    }
    EXPECT_EQ(multiThresholdCut(31, 32, 1), multiThresholdCut(0, 32, 1));
    // The counter wraps in unsigned 32-bit arithmetic.
    EXPECT_EQ(multiThresholdCut(0xFFFFFFFFu, 4, 128), 56);  // 4294967295 mod 3 = 0
}

TEST(MultiThresholdFrame, FramesOfARunUseTheCycle) {
    // A ramp of every gray value, tall enough to show rows below the mark.
    cv::Mat ramp(12, 256, CV_8UC1);
    // Column x holds gray x, so a cut c darkens columns 0 to c outside the mark. Cut 56, for
    // instance, leaves 57 dark columns.
    for (int x = 0; x < 256; ++x) ramp.col(x).setTo(x);
    const cv::Mat source = bgrOfGray(ramp);
    // The g 4, T 128 row of the cut table; the fourth frame is back at the first cut.
    const double cuts[] = {56, 113, 169, 56};
    for (uint32_t counter = 0; counter < 4; ++counter) {
        const cv::Mat out = run(BinariseAlgorithm::MultiThreshold, source, counter, 4, 128);
        EXPECT_TRUE(sameImage(out, cutAndMark(source, cuts[counter]))) << "frame " << counter;
    }
    // Counter 20 lies in the part of the 31-frame cycle whose cuts are above 254, so not even gray
    // 255 passes and the frame is black except for the mark.
    const cv::Mat at32 = run(BinariseAlgorithm::MultiThreshold, source, 20, 32, 1);
    EXPECT_TRUE(sameImage(at32, markedUniform(256, 12, 0))) << "a cut above 254";
}

// Here T 100.7 must give the same frame as Threshold at 100, whatever the counter.
TEST(MultiThresholdFrame, BelowOneAndAHalfLevelsIsThresholdAtTheIntegerPartOfT) {
    const cv::Mat source = randomImage(80, 20, CV_8UC3, 11);
    for (double g : {0.02, 1.0, 1.49})
        for (double T : {1.0, 100.7, 128.0, 254.99, 256.0})
            for (uint32_t counter : {0u, 1u, 7u}) {
                EXPECT_TRUE(
                    sameImage(run(BinariseAlgorithm::MultiThreshold, source, counter, g, T),
                              run(BinariseAlgorithm::Threshold, source, 0, 0, std::trunc(T))))
                    << "g " << g << " T " << T << " counter " << counter;
            }
}

// ---- Every algorithm ------------------------------------------------------------

TEST(Binarise, EveryAlgorithmWritesOnly0And255AndTheMark) {
    const cv::Mat source = randomImage(70, 15, CV_8UC3, 12);
    // The mark's pixels cannot be told from the picture in a binarised frame. On a background of
    // 77, which is neither 0 nor 255, a pixel that differs from 77 was written by stampMark, and
    // that gives the mask used below.
    const cv::Mat onlyMark = markedUniform(70, 15, 77);
    for (BinariseAlgorithm fn : kAllAlgorithms)
        for (double T : {1.0, 128.0, 256.0}) {
            const cv::Mat out = run(fn, source, 5, 4, T);
            EXPECT_TRUE(fixtures::onlyZeroOr255(out));
            // Where the mark writes, the output carries its code.
            const cv::Mat written = (onlyMark != 77);
            EXPECT_EQ(cv::norm(out, onlyMark, cv::NORM_INF, written), 0);
        }
}

TEST(Binarise, SourceIsNotModified) {
    const cv::Mat source = randomImage(60, 10, CV_8UC3, 13);
    // clone() copies the pixels. A plain cv::Mat copy would share them with source, and a write to
    // the source would go unnoticed.
    const cv::Mat copy = source.clone();
    for (BinariseAlgorithm fn : kAllAlgorithms) {
        run(fn, source, 0, 16, 128);
        EXPECT_TRUE(sameImage(source, copy));
    }
}

// The source must be a non-empty CV_8UC3 image. Each of these breaks one part of that: no pixels,
// one channel, four channels, or 16-bit depth.
TEST(Binarise, ASourceOutsideTheContractLeavesTheOutputAlone) {
    const cv::Mat sources[] = {
        cv::Mat(),
        cv::Mat(10, 10, CV_8UC1, cv::Scalar(100)),
        cv::Mat(10, 10, CV_8UC4, cv::Scalar::all(100)),
        cv::Mat(10, 10, CV_16UC3, cv::Scalar::all(100)),
    };
    for (BinariseAlgorithm fn : kAllAlgorithms)
        for (const cv::Mat& source : sources) {
            cv::Mat out(10, 10, CV_8UC1, cv::Scalar(7));
            // Keeping the pointer catches an output that was reallocated before the source was
            // refused, which a look at the pixel values alone could miss.
            const uint8_t* data = out.data;
            EXPECT_EQ(binariseWith(algorithmOf(fn), source, out, 0, 16, 128), -1);
            EXPECT_EQ(out.data, data);
            EXPECT_EQ(cv::countNonZero(out != 7), 0);
        }
}

TEST(Binarise, AnOutputOfAnotherSizeOrTypeIsRemadeAtTheSourceSize) {
    const cv::Mat source = randomImage(40, 20, CV_8UC3, 14);
    for (BinariseAlgorithm fn : kAllAlgorithms) {
        const cv::Mat expected = run(fn, source, 2, 8, 100);
        // A small view of a larger image must not be written past its edges.
        cv::Mat canvas(30, 30, CV_8UC1, cv::Scalar(7));
        // In order: empty, the right size but three channels, the right type but too small, and a
        // 10 x 10 view into canvas. The view has to be given a buffer of its own, since the 40 x
        // 20 result does not fit in it.
        cv::Mat outputs[] = {cv::Mat(), cv::Mat(20, 40, CV_8UC3), cv::Mat(5, 5, CV_8UC1),
                             canvas(cv::Rect(0, 0, 10, 10))};
        for (cv::Mat& out : outputs) {
            EXPECT_EQ(binariseWith(algorithmOf(fn), source, out, 2, 8, 100), 0);
            EXPECT_TRUE(sameImage(out, expected));
        }
        // The canvas still holds 7 throughout, so the output written through the view went to new
        // memory.
        EXPECT_EQ(cv::countNonZero(canvas != 7), 0);
    }
}

// ---- binariseFrame and inversion ------------------------------------------------

TEST(BinariseFrame, RunsTheChosenAlgorithmWithTheJobsSettings) {
    const cv::Mat source = randomImage(60, 12, CV_8UC3, 15);
    OutputParams params;
    params.algorithm = &algorithmOf(BinariseAlgorithm::MultiThreshold);
    params.grayLevel = 4;
    params.threshold = 128;
    // Four counters cover the three-cut cycle and its return to the start, so a counter that was
    // not passed on would show up as a wrong cut.
    for (uint32_t counter = 0; counter < 4; ++counter) {
        cv::Mat out;
        EXPECT_EQ(binariseFrame(source, out, counter, params), 0);
        EXPECT_TRUE(
            sameImage(out, run(BinariseAlgorithm::MultiThreshold, source, counter, 4, 128)));
    }
}

TEST(BinariseFrame, InvertFlipsThePictureAndKeepsTheMarksPolarity) {
    const cv::Mat source = randomImage(70, 12, CV_8UC3, 16);
    for (BinariseAlgorithm fn : kAllAlgorithms) {
        OutputParams params;
        params.algorithm = &algorithmOf(fn);
        params.grayLevel = 4;
        params.threshold = 100;
        params.invert = true;
        cv::Mat inverted;
        ASSERT_EQ(binariseFrame(source, inverted, 3, params), 0);
        const cv::Mat plain = run(fn, source, 3, 4, 100);
        // Subtracting from 255 flips the mark along with the picture, so it is stamped again on
        // top to restore its own polarity.
        cv::Mat expected = 255 - plain;
        stampMark(expected, 1, 1);
        EXPECT_TRUE(sameImage(inverted, expected));
        // The mark shows its own polarity, ready to pack.
        const cv::Mat marked = markedUniform(70, 12, 77);
        EXPECT_EQ(cv::norm(inverted, marked, cv::NORM_INF, marked != 77), 0);
    }
}

TEST(BinariseFrame, WithoutAnAlgorithmReportsAndLeavesTheOutput) {
    OutputParams params;  // binarise is not set
    cv::Mat out(4, 4, CV_8UC1, cv::Scalar(7));
    EXPECT_EQ(binariseFrame(uniformBgr(4, 4, 200), out, 0, params), -1);
    EXPECT_EQ(cv::countNonZero(out != 7), 0);
}

// The error must return before the inversion step: had that run, the 7s in out would have become
// 248.
TEST(BinariseFrame, ABadSourceIsNotInverted) {
    OutputParams params;
    params.algorithm = &algorithmOf(BinariseAlgorithm::Threshold);
    params.threshold = 128;
    params.invert = true;
    cv::Mat out(4, 4, CV_8UC1, cv::Scalar(7));
    EXPECT_EQ(binariseFrame(cv::Mat(4, 4, CV_8UC1), out, 0, params), -1);
    EXPECT_EQ(cv::countNonZero(out != 7), 0);
}

TEST(InvertImage, ComplementsEveryByteInPlaceOrIntoAMatchingTarget) {
    const cv::Mat original = randomImage(5, 3, CV_8UC3, 17);
    // Scalar::all is needed because cv::Scalar(255) sets only the first channel and leaves the
    // others at 0.
    const cv::Mat complement = cv::Scalar::all(255) - original;

    cv::Mat inPlace = original.clone();
    invertImage(inPlace);
    EXPECT_TRUE(sameImage(inPlace, complement));

    cv::Mat source = original.clone();
    // Three rows by five columns, the geometry of the 5 x 3 source, so the complement goes here
    // and the source stays as it was.
    cv::Mat target(3, 5, CV_8UC3, cv::Scalar::all(0));
    invertImage(source, &target);
    EXPECT_TRUE(sameImage(target, complement));
    EXPECT_TRUE(sameImage(source, original));

    // One row more than the source, so it is not used as the target: the source itself is inverted
    // and this image keeps its 1s.
    cv::Mat otherGeometry(4, 5, CV_8UC3, cv::Scalar::all(1));
    invertImage(source, &otherGeometry);
    EXPECT_TRUE(sameImage(source, complement)) << "a mismatched target means in place";
    // reshape(1) views the three channels as one, as countNonZero accepts only single-channel
    // images.
    EXPECT_EQ(cv::countNonZero(otherGeometry.reshape(1) != 1), 0);
}

}  // namespace
