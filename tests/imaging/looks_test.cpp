// The looks applied before binarising: the tone curve, the output fit and the
// held diffusion as binariseFrame runs it.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "imaging/binarise.h"
#include "imaging/classic_diffusion.h"
#include "imaging/frame_geometry.h"
#include "imaging/frame_mark.h"
#include "imaging/ordered_dither.h"
#include "imaging/tone.h"
#include "tests/imaging/imaging_fixtures.h"

using namespace fixtures;

namespace {

// A BGR image whose pixel (x, y) has the gray level x + 16 y in all three channels.
cv::Mat rampBgr(int width, int height) {
    cv::Mat gray(height, width, CV_8UC1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) gray.at<uint8_t>(y, x) = static_cast<uint8_t>(x + 16 * y);
    return bgrOfGray(gray);
}

OutputParams looks(double brightness, double contrast, double gamma, bool autoLevels) {
    OutputParams p;
    p.brightness = brightness;
    p.contrast = contrast;
    p.gamma = gamma;
    p.autoLevels = autoLevels;
    return p;
}

}  // namespace

// ---- the tone curve ----------------------------------------------------------

TEST(ToneCurve, GrayOfEqualChannelsIsTheLevelItself) {
    // applyTone relies on it: a toned frame's gray conversion gives back the table.
    cv::Mat levels(1, 256, CV_8UC1);
    for (int v = 0; v < 256; ++v) levels.at<uint8_t>(0, v) = static_cast<uint8_t>(v);
    cv::Mat gray;
    cv::cvtColor(bgrOfGray(levels), gray, cv::COLOR_BGR2GRAY);
    EXPECT_TRUE(sameImage(gray, levels));
}

TEST(ToneCurve, IdentityKeepsEveryLevelAndTheEnds) {
    const OutputParams identity;
    EXPECT_TRUE(isIdentityTone(identity));
    const auto table = toneTable(identity, 0, 255);
    for (int v = 0; v < 256; ++v) EXPECT_EQ(table[v], v);
    // An identity tone leaves the image alone, colours and all.
    cv::Mat image = randomImage(7, 5, CV_8UC3, 3);
    const cv::Mat before = image.clone();
    applyTone(image, identity);
    EXPECT_TRUE(sameImage(image, before));
}

TEST(ToneCurve, EachControlMovesTheLevelsItShould) {
    struct Case {
        const char* what;
        OutputParams tone;
        int low, high;                            // the stretch
        std::vector<std::pair<int, int>> levels;  // in, out
    };
    const Case cases[] = {
        {"brightness +40",
         looks(40, 1, 1, false),
         0,
         255,
         {{0, 40}, {100, 140}, {220, 255}, {255, 255}}},
        {"brightness -40", looks(-40, 1, 1, false), 0, 255, {{0, 0}, {30, 0}, {100, 60}, {255, 215}}},
        // (v - 127.5) * 2 + 127.5, rounded half away from zero.
        {"contrast 2",
         looks(0, 2, 1, false),
         0,
         255,
         {{0, 0}, {64, 1}, {100, 73}, {128, 129}, {255, 255}}},
        {"contrast 0", looks(0, 0, 1, false), 0, 255, {{0, 128}, {255, 128}}},
        // 255 (v / 255)^(1/2): the ends stay, the middle lightens.
        {"gamma 2", looks(0, 1, 2, false), 0, 255, {{0, 0}, {64, 128}, {128, 181}, {255, 255}}},
        {"gamma 0.5", looks(0, 1, 0.5, false), 0, 255, {{0, 0}, {128, 64}, {255, 255}}},
        // A stretch of 50..150 to 0..255, cut at both ends.
        {"levels 50..150",
         looks(0, 1, 1, true),
         50,
         150,
         {{0, 0}, {50, 0}, {100, 128}, {150, 255}, {200, 255}}},
        {"levels of one value", looks(0, 1, 1, true), 90, 90, {{0, 0}, {90, 90}, {255, 255}}},
    };
    for (const auto& c : cases) {
        const auto table = toneTable(c.tone, c.low, c.high);
        for (const auto& [in, out] : c.levels) EXPECT_EQ(table[in], out) << c.what << " at " << in;
    }
}

TEST(ToneCurve, PercentilesCutTheRarestLevelsAtBothEnds) {
    struct Case {
        int darkCount, midCount, lightCount;  // of 0, 100 and 255, in a row
        int low, high;
    };
    const Case cases[] = {
        {1, 198, 1, 100, 100},  // 0.5 % at each end: both cut away
        {3, 194, 3, 0, 255},    // 1.5 %: both kept
        {0, 200, 0, 100, 100},
    };
    for (const auto& c : cases) {
        cv::Mat gray(1, c.darkCount + c.midCount + c.lightCount, CV_8UC1, cv::Scalar(100));
        gray.colRange(0, c.darkCount).setTo(0);
        gray.colRange(gray.cols - c.lightCount, gray.cols).setTo(255);
        int low = -1, high = -1;
        percentileLevels(gray, low, high);
        EXPECT_EQ(low, c.low) << c.darkCount;
        EXPECT_EQ(high, c.high) << c.darkCount;
    }
}

TEST(ToneCurve, ApplyToneGivesTheTabledGrayInEveryChannel) {
    cv::Mat image = rampBgr(16, 16);
    image.at<cv::Vec3b>(0, 1) = {200, 10, 10};  // a colour: toned by its gray level
    const OutputParams tone = looks(10, 1.5, 1, false);
    cv::Mat gray;
    cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
    const auto table = toneTable(tone, 0, 255);
    applyTone(image, tone);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint8_t want = table[gray.at<uint8_t>(y, x)];
            EXPECT_EQ(image.at<cv::Vec3b>(y, x), cv::Vec3b(want, want, want)) << x << "," << y;
        }
}

// ---- the output fit ----------------------------------------------------------

TEST(OutputFit, PlacesLandscapeAndPortraitSourcesByTheirAspect) {
    struct Case {
        const char* what;
        cv::Size source, work;
        OutputFit fit;
        cv::Rect picture;  // where the picture lands in work
    };
    const Case cases[] = {
        {"landscape stretched", {64, 32}, {32, 32}, OutputFit::Stretch, {0, 0, 32, 32}},
        {"landscape fitted", {64, 32}, {32, 32}, OutputFit::Fit, {0, 8, 32, 16}},
        {"portrait fitted", {20, 60}, {30, 30}, OutputFit::Fit, {10, 0, 10, 30}},
        {"720x528 fitted to 2:1", {720, 528}, {128, 64}, OutputFit::Fit, {20, 0, 87, 64}},
        {"landscape filled", {64, 32}, {32, 32}, OutputFit::Fill, {0, 0, 32, 32}},
        {"portrait filled", {20, 60}, {30, 30}, OutputFit::Fill, {0, 0, 30, 30}},
    };
    for (const auto& c : cases) {
        cv::Mat work(c.work, CV_8UC3, cv::Scalar::all(77));
        const cv::Rect picture = cropAndPlace(uniformBgr(c.source.width, c.source.height, 200),
                                              work, nullptr, c.fit, 255);
        EXPECT_EQ(picture, c.picture) << c.what;
        EXPECT_EQ(work.size(), c.work) << c.what;
        // Inside the picture the source's level, outside it the bars' (white here).
        for (int y = 0; y < work.rows; ++y)
            for (int x = 0; x < work.cols; ++x) {
                const int want = c.picture.contains({x, y}) ? 200 : 255;
                ASSERT_EQ(work.at<cv::Vec3b>(y, x), cv::Vec3b::all(want))
                    << c.what << " " << x << "," << y;
            }
    }
}

TEST(OutputFit, FillCutsTheCentreOfLandscapeAndPortraitSources) {
    // A landscape 8 x 2 source of columns 0, 10, .. 70 filled into 2 x 2: the
    // centre 2 x 2 (columns 30 and 40) lands one to one.
    cv::Mat columns(2, 8, CV_8UC1);
    for (int x = 0; x < 8; ++x) columns.col(x).setTo(10 * x);
    cv::Mat work(2, 2, CV_8UC3);
    cropAndPlace(bgrOfGray(columns), work, nullptr, OutputFit::Fill, 0);
    EXPECT_EQ(work.at<cv::Vec3b>(0, 0), cv::Vec3b::all(30));
    EXPECT_EQ(work.at<cv::Vec3b>(1, 1), cv::Vec3b::all(40));
    // A portrait 2 x 8 source of rows filled into 2 x 2: rows 3 and 4.
    cv::Mat rows = columns.t();
    cropAndPlace(bgrOfGray(rows), work, nullptr, OutputFit::Fill, 0);
    EXPECT_EQ(work.at<cv::Vec3b>(0, 1), cv::Vec3b::all(30));
    EXPECT_EQ(work.at<cv::Vec3b>(1, 0), cv::Vec3b::all(40));
}

TEST(OutputFit, StretchIsCropAndScaleAndFitHonoursTheCrop) {
    const cv::Mat frame = randomImage(40, 30, CV_8UC3, 9);
    const CropRect crop{4, 6, 20, 10};
    cv::Mat stretched(16, 16, CV_8UC3), expected(16, 16, CV_8UC3);
    EXPECT_EQ(cropAndPlace(frame, stretched, &crop, OutputFit::Stretch, 0), cv::Rect(0, 0, 16, 16));
    cropAndScale(frame, expected, &crop);
    EXPECT_TRUE(sameImage(stretched, expected));
    // The 20 x 10 crop fitted into 16 x 16: 16 x 8 in the middle, black bars.
    cv::Mat fitted(16, 16, CV_8UC3);
    EXPECT_EQ(cropAndPlace(frame, fitted, &crop, OutputFit::Fit, 0), cv::Rect(0, 4, 16, 8));
    cv::Mat band(8, 16, CV_8UC3);
    cv::resize(frame(cv::Rect(4, 6, 20, 10)), band, band.size(), 0, 0, cv::INTER_LINEAR);
    EXPECT_TRUE(sameImage(fitted.rowRange(4, 12), band));
    EXPECT_EQ(cv::countNonZero(fitted.rowRange(0, 4).reshape(1)), 0);
}

TEST(PlaceAndTone, TonesThePictureAndLeavesTheBarsAtTheirLevel) {
    OutputParams params;
    params.fit = OutputFit::Fit;
    params.barLevel = 0;
    params.brightness = 50;
    cv::Mat work(8, 8, CV_8UC3);
    placeAndTone(uniformBgr(8, 4, 100), work, nullptr, params);
    EXPECT_EQ(work.at<cv::Vec3b>(0, 0), cv::Vec3b::all(0));    // bar
    EXPECT_EQ(work.at<cv::Vec3b>(4, 4), cv::Vec3b::all(150));  // picture
    // At the defaults the work is what cropAndScale makes, byte for byte.
    const cv::Mat frame = randomImage(13, 9, CV_8UC3, 5);
    cv::Mat plain(6, 6, CV_8UC3), expected(6, 6, CV_8UC3);
    placeAndTone(frame, plain, nullptr, OutputParams{});
    cropAndScale(frame, expected, nullptr);
    EXPECT_TRUE(sameImage(plain, expected));
}

// ---- the held diffusion through binariseFrame --------------------------------

TEST(HeldBinarise, HoldsAgainstTheFrameBeforeInvertingAndStillInverts) {
    const BinariseAlgorithm holding[] = {BinariseAlgorithm::FloydSteinberg,
                                         BinariseAlgorithm::Atkinson,
                                         BinariseAlgorithm::SierraLite};
    for (const BinariseAlgorithm a : holding) {
        EXPECT_TRUE(algorithmOf(a).holds);
        OutputParams plain;
        plain.algorithm = &algorithmOf(a);
        plain.threshold = 128;
        plain.holdBand = 16;
        OutputParams params = plain;
        params.invert = true;
        Binariser held, direct;
        const cv::Mat first = randomImage(24, 12, CV_8UC3, 1);
        cv::Mat second = first.clone();
        second += cv::Scalar::all(3);
        cv::Mat out, want;
        for (uint32_t counter = 0; counter < 2; ++counter) {
            const cv::Mat& source = counter == 0 ? first : second;
            ASSERT_EQ(held.frame(source, out, counter, params), 0);
            direct.frame(source, want, counter, plain);
            invertImage(want);
            stampMark(want, 1, 1);
            EXPECT_TRUE(sameImage(out, want)) << algorithmOf(a).name << " " << counter;
        }
    }
    EXPECT_FALSE(algorithmOf(BinariseAlgorithm::FourDirectionDiffusion).holds);
    EXPECT_FALSE(algorithmOf(BinariseAlgorithm::Ordered4x4).holds);
}
