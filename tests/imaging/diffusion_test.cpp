/*
 * Checks the error-diffusion dithers at two levels: whole frames sent through binariseWith by
 * dither, and the bare gray kernels called directly. The golden tests turn small frames into '#'
 * and '.' art and compare it with fixed strings, while the property tests compare two computed
 * images with sameImage. diffuseGrayDirect acts as the reference for diffuseGray: both get the
 * same frame, scan order, g and T and must agree pixel for pixel. Random input comes from fixed
 * seeds, so a failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/binarise.h"
#include "imaging/diffusion_kernel.h"
#include "imaging/frame_mark.h"
#include "tests/imaging/imaging_fixtures.h"

namespace {

using fixtures::artOf;
using fixtures::bgrOfGray;
using fixtures::randomImage;
using fixtures::sameImage;

// How a golden frame is dithered: BinariseAlgorithm::StandardDiffusion, or
// BinariseAlgorithm::FourDirectionDiffusion with a counter.
constexpr int kStandard = -1;

// One int selects both algorithm and counter: kStandard takes the standard scan with counter 0,
// and another value is passed on as the counter of the four-direction scan. The result code is
// checked with EXPECT, which does not stop the test, so the image is returned even after a
// failure.
cv::Mat dither(int how, const cv::Mat& source, double g, double T) {
    cv::Mat out;
    const int result =
        how == kStandard
            ? binariseWith(algorithmOf(BinariseAlgorithm::StandardDiffusion), source, out, 0, g, T)
            : binariseWith(algorithmOf(BinariseAlgorithm::FourDirectionDiffusion), source, out,
                           static_cast<uint32_t>(how), g, T);
    EXPECT_EQ(result, 0);
    return out;
}

// Builds the expected frame for a flat source: one gray value with the mark stamped over it.
// Comparing with it shows that nothing but the mark differs from the flat colour.
cv::Mat markedUniform(int width, int height, int value) {
    cv::Mat m(height, width, CV_8UC1, cv::Scalar(value));
    stampMark(m, 1, 1);
    return m;
}

// The slash goes in before a row once s holds something, so a single row has none: {"#", "."}
// becomes "#/.".
std::string joined(const std::vector<std::string>& rows) {
    std::string s;
    for (const auto& r : rows) s += (s.empty() ? "" : "/") + r;
    return s;
}

// Frames of one row or one column: the mark has nothing to draw on them.
TEST(Diffusion, GoldenRowsAndColumns) {
    struct Case {
        const char* name;
        int width, height, gray;
        double g, T;
        int how;
        std::string expected;  // '#' dark, '.' light; rows joined by '/'
    };
    // The strings can be followed by hand with 7/16 of the error going ahead at g 16. Gray 100
    // stays dark and passes 43; 143 is lit and passes -49; 51 is dark and passes 22; 122 is dark,
    // giving "#.##". At g 8 the share is 7/32, so the row climbs 100, 121, 126, 127 and stays at
    // 127, just under the cut. The counters mirror these results: 0 and 1 run the row right to
    // left, 0 and 2 run the column bottom to top.
    const Case cases[] = {
        {"4x1 standard", 4, 1, 100, 16, 128, kStandard, "#.##"},
        {"4x1 counter 0", 4, 1, 100, 16, 128, 0, "##.#"},
        {"4x1 counter 1", 4, 1, 100, 16, 128, 1, "##.#"},
        {"4x1 counter 2", 4, 1, 100, 16, 128, 2, "#.##"},
        {"4x1 counter 3", 4, 1, 100, 16, 128, 3, "#.##"},
        {"8x1 at 128", 8, 1, 128, 16, 128, kStandard, ".#.#.#.#"},
        {"8x1 half the error", 8, 1, 100, 8, 128, kStandard, "########"},
        {"8x1 half the error, counter 0", 8, 1, 100, 8, 128, 0, "########"},
        {"6x1 under a cut of 256", 6, 1, 255, 16, 256, kStandard, "#....."},
        {"1x4 standard", 1, 4, 100, 16, 128, kStandard, "#/./#/#"},
        {"1x4 counter 0", 1, 4, 100, 16, 128, 0, "#/#/./#"},
        {"1x4 counter 1", 1, 4, 100, 16, 128, 1, "#/./#/#"},
        {"1x4 counter 2", 1, 4, 100, 16, 128, 2, "#/#/./#"},
        {"1x4 counter 3", 1, 4, 100, 16, 128, 3, "#/./#/#"},
        {"1x1 at the cut", 1, 1, 128, 16, 128.9, kStandard, "."},
        {"1x1 below the cut", 1, 1, 127, 16, 128.9, 0, "#"},
        {"1x1 at a cut of 1", 1, 1, 1, 16, 1, 2, "."},
        {"1x1 black at a cut of 1", 1, 1, 0, 16, 1, 1, "#"},
        // The first pixel visited is exactly at trunc(T), with no error reaching it:
        // lit, where Threshold would leave it dark.
        {"3x1 first pixel at the cut", 3, 1, 200, 16, 200.5, kStandard, ".#."},
    };
    for (const auto& c : cases) {
        const cv::Mat out =
            dither(c.how, fixtures::uniformBgr(c.width, c.height, c.gray), c.g, c.T);
        EXPECT_EQ(joined(artOf(out)), c.expected) << c.name;
    }
}

// The kernel without the mark: a 4 x 3 field of gray 60 comes out differently
// in each of the four scan orders, and would change if behind and ahead were
// swapped in the next row or the row phase were wrong.
TEST(DiffusionKernel, GoldenFieldsInEveryScanOrder) {
    const cv::Mat field(3, 4, CV_8UC1, cv::Scalar(60));
    const cv::Mat ramp = fixtures::grayOf({
        {11, 48, 85, 122, 159},
        {64, 101, 138, 175, 212},
        {223, 4, 41, 78, 115},
        {232, 13, 50, 87, 124},
    });
    struct Case {
        // A reference, so the images the cases name must outlive the table; here both are locals
        // of the test.
        const cv::Mat& gray;
        double g, T;
        uint32_t counter;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {field, 16, 128, 0, {"##.#", "#.##", "####"}},
        {field, 16, 128, 1, {"####", "#.##", "##.#"}},
        {field, 16, 128, 2, {"#.##", "##.#", "####"}},
        {field, 16, 128, 3, {"####", "##.#", "#.##"}},
        // Fractional D (25.6) and negative errors truncated toward zero.
        {ramp, 10, 100.5, 0, {"####.", "#....", ".###.", ".##.#"}},
        {ramp, 10, 100.5, 1, {"##.#.", "#.#..", ".###.", ".##.#"}},
        {ramp, 10, 100.5, 2, {"###.#", "##...", ".##.#", ".###."}},
        {ramp, 10, 100.5, 3, {"###..", "##...", ".####", ".###."}},
    };
    for (const auto& c : cases) {
        // Both forms are held to the golden art separately, so a mistake they share would still
        // show, which comparing them with each other could not reveal.
        cv::Mat fast(c.gray.size(), CV_8UC1), direct(c.gray.size(), CV_8UC1);
        diffuseGray(c.gray, fast, fourDirectionOrder(c.counter), c.g, c.T);
        diffuseGrayDirect(c.gray, direct, fourDirectionOrder(c.counter), c.g, c.T);
        EXPECT_EQ(artOf(fast), c.expected) << "counter " << c.counter << " g " << c.g;
        EXPECT_EQ(artOf(direct), c.expected) << "counter " << c.counter << " g " << c.g;
    }
}

// A black pixel left dark and a white one lit are off by 0, so nothing is passed on. The cuts stop
// at 1 and 255 because these are the ends of the range where that holds: at 0 black would light,
// and at 256 white would stay dark.
TEST(Diffusion, UniformBlackAndWhiteRaiseNoErrorEvenAtTheMark) {
    const int hows[] = {kStandard, 0, 1, 2, 3};
    for (int how : hows)
        for (double T : {1.0, 128.0, 255.0}) {
            EXPECT_TRUE(sameImage(dither(how, fixtures::uniformBgr(70, 14, 0), 16, T),
                                  markedUniform(70, 14, 0)))
                << "black, how " << how << " T " << T;
            EXPECT_TRUE(sameImage(dither(how, fixtures::uniformBgr(70, 14, 255), 16, T),
                                  markedUniform(70, 14, 255)))
                << "white, how " << how << " T " << T;
        }
}

// At g 0.01 the divisor is 256 / 0.01 = 25600, so even an error of 255 gives shares far below 1,
// which truncate to 0. With no error moving, each pixel is compared with the cut alone, and the
// scan order cannot matter.
TEST(Diffusion, SmallestGrayLevelIsAPlainCutAtTheIntegerPartOfT) {
    const cv::Mat source = randomImage(90, 30, CV_8UC3, 21);
    cv::Mat gray;
    cv::cvtColor(source, gray, cv::COLOR_BGR2GRAY);
    stampMark(gray, 1, 1);
    for (double T : {1.0, 99.9, 128.0, 256.0}) {
        // The comparison yields 255 or 0, the values a dither writes; 99.9 cuts at 99. The mark is
        // stamped again afterwards because the cut also applies to its pixels, and at 256 even 255
        // comes out dark.
        cv::Mat expected = (gray >= static_cast<int>(T));
        stampMark(expected, 1, 1);
        for (int how : {kStandard, 0, 1, 2, 3})
            EXPECT_TRUE(sameImage(dither(how, source, 0.01, T), expected))
                << "how " << how << " T " << T;
    }
}

TEST(Diffusion, OnlyTheTwoLowCounterBitsMatterAndThreeIsTheStandardScan) {
    const cv::Mat source = randomImage(64, 40, CV_8UC3, 22);
    const cv::Mat standard = dither(kStandard, source, 16, 128);
    EXPECT_TRUE(sameImage(dither(3, source, 16, 128), standard));
    EXPECT_TRUE(sameImage(dither(7, source, 16, 128), standard));
    // The largest counter goes in directly, since dither would read -1 as kStandard. Its two low
    // bits are both set, so it has to match counter 3.
    cv::Mat top;
    EXPECT_EQ(binariseWith(algorithmOf(BinariseAlgorithm::FourDirectionDiffusion), source, top,
                           0xFFFFFFFFu, 16, 128),
              0);
    EXPECT_TRUE(sameImage(top, standard));
    // Adding 4 leaves the two low bits alone, so the image must repeat. The inner loop compares
    // each pair of the four orders once.
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(sameImage(dither(k + 4, source, 16, 128), dither(k, source, 16, 128)));
        for (int j = k + 1; j < 4; ++j)
            EXPECT_FALSE(sameImage(dither(j, source, 16, 128), dither(k, source, 16, 128)))
                << "orders " << j << " and " << k << " should differ";
    }
    // Counter 2 selects a different scan in the four-direction form, so a standard scan that used
    // the counter would show up here.
    cv::Mat ignored;
    EXPECT_EQ(binariseWith(algorithmOf(BinariseAlgorithm::StandardDiffusion), source, ignored, 2,
                           16, 128),
              0);
    EXPECT_TRUE(sameImage(ignored, standard)) << "the standard scan ignores the counter";
}

// The tabled shares must give exactly what four double divisions give.
TEST(DiffusionKernel, FastFormEqualsTheDirectFormOnRandomFrames) {
    cv::RNG rng(20240531);
    // Returns a bool rather than asserting, so that the caller's ASSERT_TRUE can end the test and
    // print the trial's parameters.
    auto check = [](const cv::Mat& gray, ScanOrder order, double g, double T) {
        cv::Mat fast(gray.size(), CV_8UC1), direct(gray.size(), CV_8UC1);
        diffuseGray(gray, fast, order, g, T);
        diffuseGrayDirect(gray, direct, order, g, T);
        return sameImage(fast, direct);
    };
    for (int trial = 0; trial < 400; ++trial) {
        const int width = rng.uniform(1, 120), height = rng.uniform(1, 70);
        cv::Mat gray(height, width, CV_8UC1);
        // Takes the four kinds of content in turn: noise over the full range, pure black and
        // white, a flat field, and values gathered around mid gray. The upper bound of a uniform
        // draw is exclusive, so 0 to 2 yields 0 or 1 before the scaling to 255.
        switch (trial % 4) {
            case 0:
                rng.fill(gray, cv::RNG::UNIFORM, 0, 256);
                break;
            case 1:
                rng.fill(gray, cv::RNG::UNIFORM, 0, 2);
                gray *= 255;
                break;  // extremes only
            case 2:
                gray.setTo(rng.uniform(0, 256));
                break;
            default:
                rng.fill(gray, cv::RNG::NORMAL, 128, 60);
                break;
        }
        // Besides the extremes, g and T as the sliders make them: position / 10 / 10.
        const double gs[] = {0.01, 16, rng.uniform(1, 1601) / 10.0 / 10.0,
                             rng.uniform(1, 1601) / 10.0 / 10.0};
        // Positions 100 to 25600 give T from 1 to 256. Dividing by 10 twice can round differently
        // from one division by 100, so the two steps must stay as they are.
        const double Ts[] = {1, 256, rng.uniform(100, 25601) / 10.0 / 10.0, 128};
        // These picks draw from the same generator as the pixels. Adding, removing or moving a
        // draw changes the later trials.
        const double g = gs[rng.uniform(0, 4)], T = Ts[rng.uniform(0, 4)];
        const ScanOrder order = fourDirectionOrder(static_cast<uint32_t>(rng.uniform(0, 4)));
        ASSERT_TRUE(check(gray, order, g, T))
            << "trial " << trial << ": " << width << "x" << height << " g " << g << " T " << T;
    }
    // Repeats the comparison at full frame size for each scan order, with the whole g of 16 for
    // two of them and a fractional 11.3 for the others.
    for (uint32_t counter = 0; counter < 4; ++counter) {
        const cv::Mat big = randomImage(1920, 1080, CV_8UC1, 23 + counter);
        EXPECT_TRUE(check(big, fourDirectionOrder(counter), counter < 2 ? 16 : 11.3, 127.4));
    }
}

// Out-of-range thresholds drive errors past the table; those take the direct form.
TEST(DiffusionKernel, ErrorsBeyondTheTableStillMatchTheDirectForm) {
    const cv::Mat gray = randomImage(40, 25, CV_8UC1, 24);
    // At -600 a pixel lights even when its value is well below 0, so ever larger negative errors
    // are passed on. At 1000 and 5000 pixels stay dark far above 255 and the errors grow upwards
    // instead.
    for (double T : {-600.0, 1000.0, 5000.0})
        for (uint32_t counter = 0; counter < 4; ++counter) {
            cv::Mat fast(gray.size(), CV_8UC1), direct(gray.size(), CV_8UC1);
            diffuseGray(gray, fast, fourDirectionOrder(counter), 16, T);
            diffuseGrayDirect(gray, direct, fourDirectionOrder(counter), 16, T);
            EXPECT_TRUE(sameImage(fast, direct)) << "T " << T << " counter " << counter;
        }
}

}  // namespace
