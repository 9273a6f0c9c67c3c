// The mark is a run setting: off, the frame is the algorithm's picture alone.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "imaging/binarise.h"
#include "imaging/frame_mark.h"

namespace {

OutputParams paramsFor(BinariseAlgorithm algorithm, bool mark, bool invert) {
    OutputParams p;
    p.algorithm = &algorithmOf(algorithm);
    p.grayLevel = algorithm == BinariseAlgorithm::MultiThreshold ? 4 : 16;
    p.threshold = 128;
    p.mark = mark;
    p.invert = invert;
    return p;
}

int darkInside(const cv::Mat& frame, const cv::Rect& area) {
    return area.area() - cv::countNonZero(frame(area));
}

// On a white source every algorithm gives a white frame (dark when
// inverted); the mark is the only thing that can put other pixels there.
TEST(MarkSwitch, WithoutTheMarkAPlainSourceGivesAPlainFrame) {
    const cv::Mat white(40, 80, CV_8UC3, cv::Scalar::all(255));
    const cv::Rect markArea(1, 1, kMarkWidth, kMarkHeight);
    for (int a = 0; a < algorithmCount(); ++a) {
        const auto algorithm = static_cast<BinariseAlgorithm>(a);
        for (bool invert : {false, true}) {
            cv::Mat plain, marked;
            ASSERT_EQ(binariseFrame(white, plain, 0, paramsFor(algorithm, false, invert)), 0);
            EXPECT_EQ(cv::countNonZero(plain), invert ? 0 : plain.total())
                << algorithmOf(algorithm).name << (invert ? " inverted" : "");
            ASSERT_EQ(binariseFrame(white, marked, 0, paramsFor(algorithm, true, invert)), 0);
            const int dark = darkInside(marked, markArea);
            EXPECT_GT(dark, 0) << algorithmOf(algorithm).name;
            EXPECT_LT(dark, markArea.area()) << algorithmOf(algorithm).name;
        }
        // The algorithm alone, as the window's still picture is made.
        const OutputParams p = paramsFor(algorithm, false, false);
        cv::Mat alone;
        ASSERT_EQ(binariseWith(*p.algorithm, white, alone, 0, p.grayLevel, p.threshold, false), 0);
        EXPECT_EQ(cv::countNonZero(alone), alone.total()) << algorithmOf(algorithm).name;
    }
}

// The threshold without the mark is OpenCV's cut of the gray image, pixel for
// pixel, also over the corner the mark would cover; and a frame without it
// leaves the next one's mark alone.
TEST(MarkSwitch, ThresholdWithoutTheMarkIsTheCutOfTheGrayImage) {
    cv::Mat source(24, 70, CV_8UC3);
    for (int y = 0; y < source.rows; ++y)
        for (int x = 0; x < source.cols; ++x)
            source.at<cv::Vec3b>(y, x) =
                cv::Vec3b::all(static_cast<uint8_t>((x * 7 + y * 13) % 256));
    cv::Mat gray, expected, plain, marked;
    cv::cvtColor(source, gray, cv::COLOR_BGR2GRAY);
    cv::threshold(gray, expected, 128, 255, cv::THRESH_BINARY);
    ASSERT_EQ(
        binariseFrame(source, plain, 0, paramsFor(BinariseAlgorithm::Threshold, false, false)), 0);
    EXPECT_EQ(cv::countNonZero(plain != expected), 0);

    ASSERT_EQ(
        binariseFrame(source, marked, 0, paramsFor(BinariseAlgorithm::Threshold, true, false)), 0);
    cv::Mat stamped = expected.clone();
    stampMark(stamped, 1, 1);
    EXPECT_EQ(cv::countNonZero(marked != stamped), 0) << "the mark is back on the next call";
}

}  // namespace
