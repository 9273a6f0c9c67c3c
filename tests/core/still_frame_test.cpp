// The result pane between runs shows the frame a run makes: at the source's
// own size (both panes and the output), every way the still is drawn gives
// the first frame a conversion writes.
#include "core/still_frame.h"

#include <gtest/gtest.h>

#include "core/convert_job.h"
#include "core/fill_job.h"
#include "core/pipeline.h"
#include "core/settings_levels.h"
#include "core/source_choice.h"
#include "encode/frame_unpacker.h"
#include "tests/support/clip_fixture.h"

namespace {

// The first frame a conversion of s writes to a .bin, unpacked.
cv::Mat firstWrittenFrame(WindowSettings s, const std::string& output) {
    s.outputPath = output;
    s.outputType = "bin";
    ConvertJob job;
    job.mode = RunMode::ConvertNew;
    fillJob(s, job);
    decodeThread(job, RunTiming{0});
    const std::vector<uint8_t> bytes = fixture::readFile(output);
    if (bytes.empty()) return {};
    return unpackFrame(bytes.data(), static_cast<int>(s.params.outWidth),
                       static_cast<int>(s.params.outHeight), ModuloRule{});
}

TEST(StillFrame, TheStillIsTheFrameARunWrites) {
    fixture::TempDir dir;
    const std::string clip = dir.file("clip.avi");
    const cv::Size size(96, 64);
    ASSERT_TRUE(fixture::writeMovingClip(clip, "MJPG", 2, 10, size));
    struct Case {
        const char* what;
        BinariseAlgorithm algorithm;
        bool crop, invert, mark;
        OutputFit fit;
        double contrast;
        int holdBand;
        bool wholePane;  // drawn over the whole pane, at the pane's own size
    };
    const Case cases[] = {
        {"stretched", BinariseAlgorithm::FourDirectionDiffusion, false, false, true,
         OutputFit::Stretch, 1, 0, true},
        {"inverted, marked again", BinariseAlgorithm::Threshold, false, true, true,
         OutputFit::Stretch, 1, 0, true},
        {"toned, unmarked", BinariseAlgorithm::Ordered4x4, false, false, false,
         OutputFit::Stretch, 1.8, 0, true},
        {"held, as a run's first frame", BinariseAlgorithm::FloydSteinberg, false, false, true,
         OutputFit::Stretch, 1, 12, true},
        {"fitted", BinariseAlgorithm::Atkinson, false, true, true, OutputFit::Fit, 1, 0, false},
        {"filled", BinariseAlgorithm::StandardDiffusion, false, false, true, OutputFit::Fill, 1,
         0, false},
        {"cropped", BinariseAlgorithm::MultiThreshold, true, false, true, OutputFit::Stretch, 1,
         0, false},
        {"cropped and fitted", BinariseAlgorithm::SierraLite, true, true, false, OutputFit::Fit,
         1.3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowSettings s;
        cv::Mat first;
        ASSERT_TRUE(chooseSourcePath(s, clip, &first));
        ASSERT_EQ(first.size(), size);
        s.algorithm = c.algorithm;
        selectAlgorithm(s);
        s.params.outWidth = static_cast<uint32_t>(size.width);
        s.params.outHeight = static_cast<uint32_t>(size.height);
        s.params.invert = c.invert;
        s.params.mark = c.mark;
        s.params.fit = c.fit;
        s.params.contrast = c.contrast;
        s.params.holdBand = c.holdBand;
        s.outputFit = FitMode::Centre;
        if (c.crop) {
            s.cropEnabled = true;
            s.cropX = 10;
            s.cropY = 4;
            s.cropWidth = 50;
            s.cropHeight = 40;
        }
        cv::Mat pane(size, CV_8UC1, cv::Scalar(7));
        const uchar* buffer = pane.data;
        // A crop cuts the source's frame, never the source pane's picture.
        const cv::Mat sourcePane = c.crop ? cv::Mat(size, CV_8UC3, cv::Scalar::all(255)) : first;
        EXPECT_EQ(drawStill(s, first, sourcePane, pane), c.wholePane);
        EXPECT_EQ(pane.data, buffer) << "the pane's image is drawn into, not replaced";
        const cv::Mat written = firstWrittenFrame(s, dir.file("out.bin"));
        ASSERT_EQ(written.size(), pane.size());
        EXPECT_EQ(cv::norm(written, pane, cv::NORM_INF), 0);
    }
}

// Without a source's frame (the start-up picture) there is nothing to crop:
// the source pane's picture is binarised at the pane's size, whatever the
// output size and crop say, and a result pane a pixel wider shows it centred.
TEST(StillFrame, WithoutASourceTheSourcePaneIsBinarisedAtItsSize) {
    const cv::Mat picture = fixture::movingFrame(3, {61, 40});
    WindowSettings atPane;
    selectAlgorithm(atPane);
    atPane.params.outWidth = 61;
    atPane.params.outHeight = 40;
    cv::Mat expected(picture.size(), CV_8UC1);
    EXPECT_TRUE(drawStill(atPane, cv::Mat(), picture, expected));

    WindowSettings s = atPane;
    s.cropEnabled = true;
    s.cropX = 5;
    s.cropWidth = 20;
    s.params.outWidth = 16;
    s.params.outHeight = 8;
    cv::Mat same(picture.size(), CV_8UC1), wider(40, 62, CV_8UC1);
    EXPECT_TRUE(drawStill(s, cv::Mat(), picture, same));
    EXPECT_TRUE(drawStill(s, cv::Mat(), picture, wider));
    EXPECT_EQ(cv::norm(same, expected, cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(wider(cv::Rect(0, 0, 61, 40)), expected, cv::NORM_INF), 0);
    EXPECT_EQ(cv::countNonZero(wider.col(61)), 0);
}

}  // namespace
