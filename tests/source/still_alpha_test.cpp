// Stills with transparency: what OpenCV's capture gives for them, and what the
// probe and the run make of them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "source/capture/capture_reader.h"
#include "source/capture_loader.h"
#include "source/probe.h"
#include "source/source_capture.h"
#include "source/still_alpha.h"
#include "tests/source/source_fixtures.h"

namespace {

using fixtures::TempDir;

// A 16 x 8 BGRA picture: the left half opaque dark gray (40), the right half
// fully transparent with black stored under it, and pixel (0, 0) half
// transparent white.
cv::Mat alphaPicture() {
    cv::Mat picture(8, 16, CV_8UC4, cv::Scalar(40, 40, 40, 255));
    picture(cv::Rect(8, 0, 8, 8)).setTo(cv::Scalar(0, 0, 0, 0));
    picture.at<cv::Vec4b>(0, 0) = {255, 255, 255, 128};
    return picture;
}

}  // namespace

TEST(StillAlpha, TheCaptureDropsTheAlphaAndTheProbeLaysThePictureOnWhite) {
    TempDir dir;
    const std::string path = dir.file("alpha.png");
    ASSERT_TRUE(cv::imwrite(path, alphaPicture()));

    // What the capture alone delivers: BGR, the transparent half as stored.
    cv::VideoCapture capture;
    ASSERT_TRUE(openSourceCapture(path, capture));
    cv::Mat decoded;
    ASSERT_TRUE(capture.read(decoded));
    EXPECT_EQ(decoded.type(), CV_8UC3);
    EXPECT_EQ(decoded.at<cv::Vec3b>(4, 12), cv::Vec3b(0, 0, 0));

    const auto probe = readSource(path);
    ASSERT_TRUE(probe);
    EXPECT_LE(probe->frameCount, 1u);
    const cv::Mat& first = probe->firstImage;
    ASSERT_EQ(first.type(), CV_8UC3);
    struct Case {
        int x, y;
        int level;
    };
    const Case cases[] = {
        {12, 4, 255},  // transparent: the background
        {15, 7, 255},
        {3, 5, 40},   // opaque: its own colour
        {0, 0, 255},  // white at half alpha over white
    };
    for (const auto& c : cases)
        EXPECT_EQ(first.at<cv::Vec3b>(c.y, c.x), cv::Vec3b::all(c.level)) << c.x << "," << c.y;
}

TEST(StillAlpha, CompositesByAlphaOntoTheBackgroundAndLeavesOthersAlone) {
    TempDir dir;
    const std::string alpha = dir.file("alpha.png"), opaque = dir.file("opaque.png");
    cv::Mat picture = alphaPicture();
    picture.at<cv::Vec4b>(0, 0) = {200, 100, 0, 51};  // a fifth opaque
    ASSERT_TRUE(cv::imwrite(alpha, picture));
    ASSERT_TRUE(cv::imwrite(opaque, fixtures::halfDarkPicture(16, 8)));
    const std::string clip = dir.file("clip.avi");
    ASSERT_TRUE(fixtures::writeClip(clip, 3, 10, 16, 8));

    cv::Mat frame(8, 16, CV_8UC3, cv::Scalar::all(9));
    ASSERT_TRUE(compositeStillAlpha(alpha, 1, frame, 0));
    // c a + 0 (1 - a) with a = 0.2: 40, 20, 0.
    EXPECT_EQ(frame.at<cv::Vec3b>(0, 0), cv::Vec3b(40, 20, 0));
    EXPECT_EQ(frame.at<cv::Vec3b>(4, 12), cv::Vec3b(0, 0, 0));

    struct Case {
        const char* what;
        std::string path;
        uint32_t frameCount;
        cv::Size size;
    };
    const Case untouched[] = {
        {"no alpha", opaque, 1, {16, 8}},
        {"a video", clip, 3, {16, 8}},
        {"more than one frame", alpha, 2, {16, 8}},
        {"another size", alpha, 1, {15, 8}},
        {"no file", dir.file("none.png"), 1, {16, 8}},
    };
    for (const auto& c : untouched) {
        cv::Mat other(c.size, CV_8UC3, cv::Scalar::all(9));
        EXPECT_FALSE(compositeStillAlpha(c.path, c.frameCount, other)) << c.what;
        EXPECT_EQ(cv::countNonZero(other.reshape(1) != 9), 0) << c.what;
    }
}

// A one-frame clip is asked whether it is a picture; by its first bytes a
// video container is not, without loading the capture module for the answer.
// A head the check does not know (an AVIF's box) still goes to OpenCV.
TEST(StillAlpha, AVideoContainerIsNoPictureWithoutTheCaptureModule) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string head;
        bool asksOpenCv;
    };
    const Case cases[] = {
        {"MP4", std::string("\0\0\0\x18" "ftypisom\0\0\2\0", 16), false},
        {"QuickTime", std::string("\0\0\0\x14" "ftypqt  \0\0\0\0", 16), false},
        {"Matroska", std::string("\x1a\x45\xdf\xa3\x9f\x42\x86\x81\x01\x42\xf7\x81", 12), false},
        {"AVI", std::string("RIFF\0\0\0\0AVI LIST", 16), false},
        {"AVIF", std::string("\0\0\0\x1c" "ftypavif\0\0\0\0", 16), true},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("head.bin");
        {
            std::ofstream out(path, std::ios::binary);
            out << c.head << std::string(64, '\0');
        }
        // Each case its own process under ctest; run together, only the first
        // finds the module not yet looked up.
        const bool before = captureModuleIfLookedUp() != nullptr;
        EXPECT_FALSE(pictureReadable(path)) << c.what;
        if (!before) {
            EXPECT_EQ(captureModuleIfLookedUp() != nullptr, c.asksOpenCv) << c.what;
        }
    }
}
