/*
 * Runs the geometry functions on generated images and compares the result pixel for pixel with a
 * direct cv::resize, or with rectangles and values worked out by hand. The fitInto tests share one
 * table of cases: one test checks the rectangles chosen for each case, the next builds the
 * expected picture from those same rectangles. Several tests draw into a view of a larger canvas,
 * so that a reallocation or a write outside the view shows up. The last test blanks source lines
 * that are not named as read and expects the placed picture to stay the same.
 */
#include <gtest/gtest.h>

#include <limits>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "imaging/frame_geometry.h"
#include "tests/imaging/imaging_fixtures.h"

namespace {

using fixtures::randomImage;
using fixtures::sameImage;

// As a crop size this makes left + width wrap in 32 bits: 639 + 4294967295 gives 638. A clamp has
// to compare with the space left in the frame, not with that sum.
constexpr uint32_t kHuge = std::numeric_limits<uint32_t>::max();

// The reference scaler. It must use the same interpolation as the code under test, since results
// are compared for exact equality. cv::Size takes the width first and cv::Mat the rows first, so a
// work image made as (64, 128) pairs with the size {128, 64}.
cv::Mat resized(const cv::Mat& source, cv::Size size) {
    cv::Mat out;
    cv::resize(source, out, size, 0, 0, cv::INTER_LINEAR);
    return out;
}

// ---- cropAndScale -------------------------------------------------------------

TEST(CropAndScale, StretchesTheWholeFrameWithoutKeepingTheAspect) {
    const cv::Mat frame = randomImage(640, 480, CV_8UC3, 1);
    // The frame is 4:3 and work 2:1, so the two axes shrink by different factors, 640 / 128 = 5
    // and 480 / 64 = 7.5. A placement that kept the aspect would leave some of the 9s or cut the
    // frame.
    cv::Mat work(64, 128, CV_8UC3, cv::Scalar::all(9));
    cropAndScale(frame, work, nullptr);
    EXPECT_TRUE(sameImage(work, resized(frame, {128, 64})));
}

TEST(CropAndScale, ScalesExactlyTheCropCutAtTheRightAndBottomEdges) {
    struct Case {
        const char* name;
        CropRect crop;
        cv::Rect region;  // what is read
    };
    // A crop that starts inside the frame is cut to what is left of it: left 600 in a 640 wide
    // frame leaves 40 of the 100 columns asked for, and top 400 leaves 80 of 200 rows.
    const Case cases[] = {
        {"inside", {100, 50, 200, 100}, {100, 50, 200, 100}},
        {"past the right edge", {600, 10, 100, 50}, {600, 10, 40, 50}},
        {"past the bottom edge", {10, 400, 50, 200}, {10, 400, 50, 80}},
        {"past both, huge size", {639, 479, kHuge, kHuge}, {639, 479, 1, 1}},
        {"the whole frame", {0, 0, 640, 480}, {0, 0, 640, 480}},
    };
    const cv::Mat frame = randomImage(640, 480, CV_8UC3, 2);
    for (const auto& c : cases) {
        cv::Mat work(64, 128, CV_8UC3);
        cropAndScale(frame, work, &c.crop);
        // A clone, so the reference cannot see pixels around the region.
        EXPECT_TRUE(sameImage(work, resized(frame(c.region).clone(), {128, 64}))) << c.name;
    }
}

TEST(CropAndScale, UsesTheWholeFrameForACropThatCannotBePlaced) {
    struct Case {
        const char* name;
        CropRect crop;
    };
    // None of these leaves a pixel to read. Left 640 is one past the last column, 639, so it
    // already counts as outside. The result is then the same as with no crop at all.
    const Case cases[] = {
        {"left at the right edge", {640, 0, 10, 10}},
        {"top at the bottom edge", {0, 480, 10, 10}},
        {"left and top far outside", {kHuge, kHuge, 10, 10}},
        {"zero width", {10, 10, 0, 10}},
        {"zero height", {10, 10, 10, 0}},
    };
    const cv::Mat frame = randomImage(640, 480, CV_8UC3, 3);
    const cv::Mat whole = resized(frame, {128, 64});
    for (const auto& c : cases) {
        cv::Mat work(64, 128, CV_8UC3);
        EXPECT_NO_THROW(cropAndScale(frame, work, &c.crop)) << c.name;
        EXPECT_TRUE(sameImage(work, whole)) << c.name;
    }
}

TEST(CropAndScale, KeepsTheWorkSizeAndWritesThroughAView) {
    const cv::Mat frame = randomImage(64, 48, CV_8UC3, 4);
    cv::Mat canvas(40, 40, CV_8UC3, cv::Scalar::all(5));
    cv::Mat work = canvas(cv::Rect(10, 10, 16, 8));
    // cv::resize keeps the destination buffer only while its size and type already match. If work
    // were reallocated, the picture would land in new memory and the canvas would never receive
    // it.
    const uint8_t* data = work.data;
    cropAndScale(frame, work, nullptr);
    EXPECT_EQ(work.data, data);
    EXPECT_TRUE(sameImage(work, resized(frame, {16, 8})));
    cv::Mat outside = canvas.clone();
    // Painting the view back to 5 in a copy leaves just the surroundings to judge: a value other
    // than 5 now means a write outside the view. The reshape to one channel is there because
    // countNonZero rejects multi-channel images.
    outside(cv::Rect(10, 10, 16, 8)).setTo(cv::Scalar::all(5));
    EXPECT_EQ(cv::countNonZero(outside.reshape(1) != 5), 0);
}

TEST(CropAndScale, OutOfContractImagesNeverRaise) {
    const cv::Mat frame = randomImage(64, 48, CV_8UC3, 5);
    cv::Mat empty;
    cropAndScale(frame, empty, nullptr);
    EXPECT_TRUE(empty.empty()) << "no size to scale to";

    cv::Mat work(8, 16, CV_8UC3, cv::Scalar::all(7));
    cropAndScale(cv::Mat(), work, nullptr);
    EXPECT_EQ(cv::countNonZero(work.reshape(1) != 7), 0) << "an empty frame leaves work alone";

    cv::Mat gray(8, 16, CV_8UC1);
    cropAndScale(frame, gray, nullptr);
    EXPECT_EQ(gray.size(), cv::Size(16, 8));
    EXPECT_EQ(gray.type(), CV_8UC3) << "work takes the frame's type";

    // cv::resize has no linear scaling for 32-bit integer pixels and raises an error for them.
    // That error must not reach the caller; what ints holds afterwards is not checked.
    cv::Mat ints(8, 16, CV_32SC3, cv::Scalar::all(7));
    EXPECT_NO_THROW(cropAndScale(cv::Mat(48, 64, CV_32SC3, cv::Scalar::all(1)), ints, nullptr));
}

// ---- fitInto ------------------------------------------------------------------

struct FitCase {
    const char* name;
    cv::Size source, target;
    FitMode mode;
    // The part of the source that is read and the part of the target that is written, each as x,
    // y, width, height.
    cv::Rect from, to;
};

// AutoFit keeps the whole source: 640 x 480 at height 120 is 160 wide, placed at (320 - 160) / 2 =
// 80. Fill keeps the whole target and cuts the source: 320 x 120 needs 640 * 120 / 320 = 240 rows,
// from row 120. Centre takes the smaller side on each axis without scaling. Fractions are dropped:
// an offset of 87.5 becomes 87, and the one-row Fill width of 1.58 becomes 1.
const FitCase kFitCases[] = {
    {"AutoFit wider source",
     {640, 480},
     {320, 120},
     FitMode::AutoFit,
     {0, 0, 640, 480},
     {80, 0, 160, 120}},
    {"AutoFit same aspect",
     {640, 480},
     {320, 240},
     FitMode::AutoFit,
     {0, 0, 640, 480},
     {0, 0, 320, 240}},
    {"AutoFit taller source",
     {100, 400},
     {200, 100},
     FitMode::AutoFit,
     {0, 0, 100, 400},
     {87, 0, 25, 100}},
    // 9 / (9 / 7) falls just below 7 in double precision.
    {"AutoFit 9x9 into 7x7", {9, 9}, {7, 7}, FitMode::AutoFit, {0, 0, 9, 9}, {0, 0, 6, 7}},
    {"Fill taller source",
     {640, 480},
     {320, 120},
     FitMode::Fill,
     {0, 120, 640, 240},
     {0, 0, 320, 120}},
    {"Fill wider source",
     {640, 480},
     {100, 200},
     FitMode::Fill,
     {200, 0, 240, 480},
     {0, 0, 100, 200}},
    {"Centre wide target",
     {100, 80},
     {200, 50},
     FitMode::Centre,
     {0, 15, 100, 50},
     {50, 0, 100, 50}},
    {"Centre tall target", {100, 80}, {60, 120}, FitMode::Centre, {20, 0, 60, 80}, {0, 20, 60, 80}},
    {"Centre equal sizes", {64, 48}, {64, 48}, FitMode::Centre, {0, 0, 64, 48}, {0, 0, 64, 48}},
    {"Fill one-row source", {1920, 1}, {380, 240}, FitMode::Fill, {959, 0, 1, 1}, {0, 0, 380, 240}},
};

TEST(FitPlacement, ChoosesTheRectanglesOfEachMode) {
    for (const auto& c : kFitCases) {
        const FitPlacement p = fitPlacement(c.source, c.target, c.mode);
        EXPECT_EQ(p.source, c.from) << c.name;
        EXPECT_EQ(p.target, c.to) << c.name;
    }
}

TEST(FitInto, ClearsTheTargetAndScalesExactlyTheRegions) {
    for (const auto& c : kFitCases) {
        const cv::Mat source = randomImage(c.source.width, c.source.height, CV_8UC3, 6);
        // The 123 must vanish everywhere, so bars that were not cleared fail the comparison.
        cv::Mat target(c.target, CV_8UC3, cv::Scalar::all(123));
        const uint8_t* data = target.data;
        fitInto(source, target, c.mode);

        cv::Mat expected(c.target, CV_8UC3, cv::Scalar::all(0));
        // The clone keeps the interpolation from seeing pixels beyond the region. The copy lands
        // in expected itself, because the view already has the right size and type.
        resized(source(c.from).clone(), c.to.size()).copyTo(expected(c.to));
        EXPECT_TRUE(sameImage(target, expected)) << c.name;
        EXPECT_EQ(target.data, data) << c.name << ": the pane image is never reallocated";
    }
}

TEST(FitInto, NineByNineIntoSevenBySevenLeavesTheLastColumnBlack) {
    // A uniform source stays 255 under interpolation, so the columns show the placed width alone:
    // 6 wide at offset (7 - 6) / 2 = 0.
    const cv::Mat source(9, 9, CV_8UC1, cv::Scalar(255));
    cv::Mat target(7, 7, CV_8UC1);
    fitInto(source, target, FitMode::AutoFit);
    EXPECT_EQ(cv::countNonZero(target.colRange(0, 6) != 255), 0);
    EXPECT_EQ(cv::countNonZero(target.col(6)), 0);
}

TEST(FitInto, CentreCopiesOneToOne) {
    const cv::Mat source = randomImage(100, 80, CV_8UC1, 7);
    cv::Mat target(50, 200, CV_8UC1);
    fitInto(source, target, FitMode::Centre);
    // 80 rows into 50 drops 15 at the top and at the bottom, leaving rows 15 to 64, as the end of
    // rowRange is excluded. 100 columns in 200 start at 50.
    EXPECT_TRUE(sameImage(target(cv::Rect(50, 0, 100, 50)), source.rowRange(15, 65)));
    EXPECT_EQ(cv::countNonZero(target.colRange(0, 50)), 0);
    EXPECT_EQ(cv::countNonZero(target.colRange(150, 200)), 0);
}

TEST(FitInto, LeavesTheTargetBlackWhenASideTruncatesToZero) {
    struct Case {
        const char* name;
        cv::Size source;
        FitMode mode;
    };
    // In the 380 x 240 target the one-row source would be 380 / 1920 = 0.2 rows high, and the
    // one-column source 240 / 1920 = 0.125 columns wide. Fill would read 240 / 380 = 0.63 rows.
    // Each drops to 0.
    const Case cases[] = {
        {"AutoFit one-row source", {1920, 1}, FitMode::AutoFit},
        {"AutoFit one-column source", {1, 1920}, FitMode::AutoFit},
        {"Fill one-column source", {1, 1920}, FitMode::Fill},
    };
    for (const auto& c : cases) {
        const cv::Mat source(c.source, CV_8UC3, cv::Scalar::all(255));
        cv::Mat target(240, 380, CV_8UC3, cv::Scalar::all(50));
        const FitPlacement p = fitPlacement(c.source, target.size(), c.mode);
        // AutoFit empties the target rectangle and Fill the source one. cv::resize raises an error
        // for either, so fitInto has to stop after clearing.
        EXPECT_TRUE(p.source.empty() || p.target.empty()) << c.name;
        EXPECT_NO_THROW(fitInto(source, target, c.mode)) << c.name;
        EXPECT_EQ(cv::countNonZero(target.reshape(1)), 0) << c.name;
    }
}

TEST(FitInto, WritesOnlyInsideATargetView) {
    const cv::Mat source = randomImage(30, 20, CV_8UC1, 8);
    cv::Mat canvas(50, 50, CV_8UC1, cv::Scalar(200));
    // The view leaves a margin of 5 on each side. Both steps, the clearing and the scaling, must
    // stay out of it.
    cv::Mat target = canvas(cv::Rect(5, 5, 40, 40));
    fitInto(source, target, FitMode::AutoFit);
    cv::Mat outside = canvas.clone();
    outside(cv::Rect(5, 5, 40, 40)).setTo(200);
    EXPECT_EQ(cv::countNonZero(outside != 200), 0);
}

TEST(FitInto, OutOfContractImagesLeaveTheTargetBlack) {
    cv::Mat target(24, 32, CV_8UC1, cv::Scalar(9));
    fitInto(randomImage(64, 48, CV_8UC3, 9), target, FitMode::Fill);
    EXPECT_EQ(target.type(), CV_8UC1) << "never reallocated to the source's type";
    EXPECT_EQ(cv::countNonZero(target), 0);

    // The call before left the target black, so it is filled again; otherwise the next check would
    // pass even if nothing were cleared.
    target.setTo(9);
    fitInto(cv::Mat(), target, FitMode::AutoFit);
    EXPECT_EQ(cv::countNonZero(target), 0);

    cv::Mat empty;
    EXPECT_NO_THROW(fitInto(randomImage(8, 8, CV_8UC1, 10), empty, FitMode::AutoFit));
    EXPECT_TRUE(empty.empty());
}

// ---- dimOutside ---------------------------------------------------------------

// Dims a 6 x 4 one-channel image of 200 and draws it: '#' dimmed to 104, '.' kept.
std::vector<std::string> dimmedArt(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    cv::Mat image(4, 6, CV_8UC1, cv::Scalar(200));
    dimOutside(image, x, y, w, h);
    std::vector<std::string> rows;
    for (int r = 0; r < image.rows; ++r) {
        std::string row;
        for (int c = 0; c < image.cols; ++c) {
            const uint8_t v = image.at<uint8_t>(r, c);
            // A '?' exposes wrong arithmetic, such as a pixel dimmed twice where two bands
            // overlap: 200 - 96 - 96 = 8.
            row += v == 200 ? '.' : v == 104 ? '#' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(DimOutside, DarkensEveryByteOutsideTheRectangle) {
    struct Case {
        const char* name;
        uint32_t x, y, w, h;
        std::vector<std::string> art;
    };
    // A rectangle reaching past an edge is cut there: x 4 with width 10 keeps columns 4 and 5 of
    // 6. One with no pixel inside the image keeps nothing, so the whole image is dimmed.
    const Case cases[] = {
        {"inner", 1, 1, 3, 2, {"######", "#...##", "#...##", "######"}},
        {"covers all", 0, 0, 6, 4, {"......", "......", "......", "......"}},
        {"huge covers all", 0, 0, kHuge, kHuge, {"......", "......", "......", "......"}},
        {"past the right edge", 4, 1, 10, 2, {"######", "####..", "####..", "######"}},
        {"past the bottom edge", 2, 2, 2, 9, {"######", "######", "##..##", "##..##"}},
        {"left and top outside", kHuge, kHuge, 2, 2, {"######", "######", "######", "######"}},
        {"empty", 2, 1, 0, 0, {"######", "######", "######", "######"}},
    };
    for (const auto& c : cases) EXPECT_EQ(dimmedArt(c.x, c.y, c.w, c.h), c.art) << c.name;
}

TEST(DimOutside, SubtractsNinetySixDownToZero) {
    // The values around 96 tell saturation from wrapping: 95 - 96 must give 0, where plain byte
    // arithmetic would give 255.
    const cv::Mat before = fixtures::grayOf({{0, 95, 96, 97, 200, 255}});
    cv::Mat image = before.clone();
    dimOutside(image, 0, 1, 6, 1);  // the rectangle lies below the only row
    EXPECT_TRUE(sameImage(image, fixtures::grayOf({{0, 0, 0, 1, 104, 159}})));
}

TEST(DimOutside, DarkensEveryChannelOfAColumn) {
    cv::Mat image(2, 3, CV_8UC3, cv::Scalar(95, 200, 255));
    // The rectangle covers columns 1 and 2 in both rows, so just column 0 is dimmed, each channel
    // on its own: 95, 200, 255 become 0, 104, 159.
    dimOutside(image, 1, 0, 2, 2);
    EXPECT_EQ(image.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 104, 159));
    EXPECT_EQ(image.at<cv::Vec3b>(1, 0), cv::Vec3b(0, 104, 159));
    EXPECT_EQ(image.at<cv::Vec3b>(1, 2), cv::Vec3b(95, 200, 255));
}

TEST(DimOutside, LeavesImagesOfAnotherDepthAlone) {
    cv::Mat image(4, 4, CV_16UC1, cv::Scalar(1000));
    dimOutside(image, 1, 1, 1, 1);
    EXPECT_EQ(cv::countNonZero(image != 1000), 0);
}

// The rows placementRows (and the columns placementColumns) names are all
// the placement reads: placementReadsOnly, which blanks every other row or
// column (to black, then white), finds the work image unchanged, and finds
// it changed when every line is named one further on. And they are few where
// the frame shrinks a lot, which is what they are for.
TEST(PlacementRows, NameEveryRowAndColumnThePlacementReads) {
    struct Case {
        cv::Size frame, work;
        CropRect crop;  // width 0: none
        OutputFit fit;
        int mostRows;     // at most this many rows named
        int mostColumns;  // and columns
    };
    // Where the frame shrinks, linear scaling reads two source lines for an output line, so 1280 x
    // 720 onto 128 x 64 may name 2 * 64 = 128 rows and 2 * 128 = 256 columns. Where it grows or
    // stays the same, the bound is the full frame.
    const Case cases[] = {
        {{1280, 720}, {128, 64}, {}, OutputFit::Stretch, 128, 256},
        {{1920, 1080}, {128, 64}, {}, OutputFit::Stretch, 128, 256},
        {{1080, 1920}, {128, 64}, {}, OutputFit::Fit, 128, 72},  // a phone's upright frame
        {{640, 360}, {128, 32}, {}, OutputFit::Stretch, 64, 256},
        {{640, 360}, {320, 180}, {}, OutputFit::Stretch, 360, 640},  // exactly half: area
        {{642, 360}, {96, 39}, {1, 1, 640, 359}, OutputFit::Stretch, 78, 192},
        {{641, 361}, {84, 48}, {10, 33, 500, 301}, OutputFit::Stretch, 96, 172},
        {{640, 480}, {128, 32}, {}, OutputFit::Fit, 64, 86},
        {{640, 480}, {64, 64}, {}, OutputFit::Fill, 128, 128},
        {{320, 240}, {128, 64}, {600, 0, 10, 10}, OutputFit::Stretch, 128, 256},  // crop off
        {{160, 120}, {400, 300}, {}, OutputFit::Stretch, 120, 160},               // grows
        {{160, 121}, {160, 121}, {}, OutputFit::Stretch, 121, 160},               // one to one
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.frame.width) + "x" +
                                 std::to_string(c.frame.height) + " to " +
                                 std::to_string(c.work.width) + "x" + std::to_string(c.work.height);
        // A crop that lies outside the frame still has a width, so it is passed on and the
        // fallback to the whole frame is tested too.
        const CropRect* crop = c.crop.width != 0 ? &c.crop : nullptr;
        cv::Mat frame(c.frame, CV_8UC3);
        cv::randu(frame, cv::Scalar::all(0), cv::Scalar::all(256));
        // Rows at index 0, columns at index 1, kept after the inner loop for the combined check.
        std::vector<bool> named[2];
        for (const bool columns : {false, true}) {
            const std::string what = name + (columns ? ", columns" : ", rows");
            std::vector<bool>& lines = named[columns ? 1 : 0];
            lines = columns ? placementColumns(c.frame, c.work, crop, c.fit)
                            : placementRows(c.frame, c.work, crop, c.fit);
            // A wrong length ends the test here, before the list is used to select lines of the
            // frame.
            ASSERT_EQ(static_cast<int>(lines.size()), columns ? c.frame.width : c.frame.height)
                << what;
            int count = 0;
            for (const bool l : lines) count += l ? 1 : 0;
            // Without this bound, naming every line would pass the check below trivially.
            EXPECT_LE(count, columns ? c.mostColumns : c.mostRows) << what;
            // An empty list leaves that axis unrestricted, so rows and columns are tested
            // separately.
            const std::vector<bool> none;
            EXPECT_TRUE(columns ? placementReadsOnly(frame, none, lines, c.work, crop, c.fit, 0)
                                : placementReadsOnly(frame, lines, none, c.work, crop, c.fit, 0))
                << what;
            // Each line named one further on: the placement reads a line left
            // out, and the check must see it.
            std::vector<bool> shifted(lines.size(), false);
            for (size_t i = 0; i + 1 < lines.size(); ++i) shifted[i + 1] = lines[i];
            EXPECT_FALSE(columns ? placementReadsOnly(frame, none, shifted, c.work, crop, c.fit, 0)
                                 : placementReadsOnly(frame, shifted, none, c.work, crop, c.fit, 0))
                << what << ", shifted";
        }
        // Both at once: the pixels in a named row and a named column.
        EXPECT_TRUE(placementReadsOnly(frame, named[0], named[1], c.work, crop, c.fit, 0)) << name;
    }
}

}  // namespace
