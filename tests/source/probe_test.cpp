/*
 * Checks how a source becomes window settings, in layers: sourceOpens tests opening alone,
 * readSource returns the figures and first image or nothing, and probeSource carries a successful
 * read into a WindowSettings, as applyProbe does for a probe built by hand. The clips and stills
 * are written into a temporary folder and then read back. Settings start from distinct earlier
 * values, so both a missed overwrite and an unwanted one show up. A failed probe must leave them
 * alone, and so must a bare open test, even when it succeeds.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/source_settings.h"
#include "source/probe.h"
#include "source/source_capture.h"
#include "tests/source/source_fixtures.h"

namespace {

using fixtures::TempDir;

// Settings that a failed probe must leave exactly as they are.
WindowSettings earlierSource() {
    WindowSettings s;
    s.sourcePath = "earlier.avi";
    s.probedRate = 30;
    s.sourceRate = 12;
    s.firstFrame = 3;
    s.frameCount = 99;
    s.sourceWidth = 320;
    s.sourceHeight = 200;
    s.startFrame = 5;
    s.endFrame = 50;
    // These are startFrame and endFrame in seconds at the probed rate of 30, not at the edited
    // sourceRate of 12: 5 / 30 = 0.167 and 50 / 30 = 1.667.
    s.startTimeText = "0.167";
    s.endTimeText = "1.667";
    s.cropX = 7;
    s.cropY = 8;
    s.cropWidth = 9;
    s.cropHeight = 10;
    return s;
}

// Builds the earlier settings afresh and compares field by field, so the caller's settings must
// have started from earlierSource. EXPECT rather than ASSERT lets one run report more than one
// changed field, each labelled with the caller's text.
void expectUnchanged(const WindowSettings& s, const std::string& what) {
    const WindowSettings e = earlierSource();
    EXPECT_EQ(s.sourcePath, e.sourcePath) << what;
    EXPECT_EQ(s.probedRate, e.probedRate) << what;
    EXPECT_EQ(s.sourceRate, e.sourceRate) << what;
    EXPECT_EQ(s.firstFrame, e.firstFrame) << what;
    EXPECT_EQ(s.frameCount, e.frameCount) << what;
    EXPECT_EQ(s.sourceWidth, e.sourceWidth) << what;
    EXPECT_EQ(s.sourceHeight, e.sourceHeight) << what;
    EXPECT_EQ(s.startFrame, e.startFrame) << what;
    EXPECT_EQ(s.endFrame, e.endFrame) << what;
    EXPECT_EQ(s.startTimeText, e.startTimeText) << what;
    EXPECT_EQ(s.endTimeText, e.endTimeText) << what;
    EXPECT_EQ(s.cropX, e.cropX) << what;
    EXPECT_EQ(s.cropWidth, e.cropWidth) << what;
}

TEST(ReadSource, AClipGivesItsRateFirstFrameCountSizeAndFirstImage) {
    TempDir dir;
    const std::string clip = dir.file("clip.avi");
    ASSERT_TRUE(fixtures::writeClip(clip, 10, 25));

    const auto probe = readSource(clip);
    // Must be ASSERT: the lines below dereference the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->rate, 25);
    // The capture stands at 1 after the first read; the first frame is frame 0.
    EXPECT_EQ(probe->firstFrame, 0u);
    EXPECT_EQ(probe->frameCount, 10u);
    EXPECT_EQ(probe->width, 64u);
    EXPECT_EQ(probe->height, 48u);
    EXPECT_TRUE(fixtures::isHalfDark(probe->firstImage, 64, 48));
}

TEST(ReadSource, StillPicturesOpenThroughTheSameCapture) {
    struct Case {
        const char* name;
        // Lets one table pair each file name with its writer. A writer added here needs this same
        // signature of path, width and height.
        bool (*write)(const std::string&, int, int);
        uint32_t frameCount;  // what the capture reports, made sane
    };
    const Case cases[] = {
        // PNG, JPEG and BMP report a frame count of about -9.2e18: unknown.
        {"still.png", fixtures::writeStill, 0},
        {"still.jpg", fixtures::writeStill, 0},
        {"still.bmp", fixtures::writeStill, 0},
        {"still.gif", fixtures::writeGif, 1},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(c.write(path, 64, 48)) << c.name;
        EXPECT_TRUE(sourceOpens(path)) << c.name;
        const auto probe = readSource(path);
        ASSERT_TRUE(probe) << c.name;
        // The huge negative count of PNG, JPEG and BMP has to come out as 0 rather than wrap to
        // some large unsigned number, while the GIF keeps its real count of 1.
        EXPECT_EQ(probe->frameCount, c.frameCount) << c.name;
        EXPECT_EQ(probe->firstFrame, 0u) << c.name;
        EXPECT_EQ(probe->width, 64u) << c.name;
        EXPECT_EQ(probe->height, 48u) << c.name;
        // No exact rate is required of a still, only a usable one. A NaN would fail here too,
        // since every ordered comparison with NaN is false.
        EXPECT_GE(probe->rate, 0) << c.name;
        EXPECT_TRUE(fixtures::isHalfDark(probe->firstImage, 64, 48)) << c.name;
    }
}

TEST(ReadSource, WhatIsNoSourceFailsAndChangesNothing) {
    struct Case {
        const char* what;
        std::string path;
        bool opens;  // the open test alone
    };
    TempDir dir;
    const std::string text = dir.file("notes.avi");
    ASSERT_TRUE(fixtures::writeBytes(text, "this is not a video at all"));
    const std::string truncated = dir.file("truncated.avi");
    // The length is given because the header holds zero bytes: built from the bare literal, the
    // string would end after 5 bytes instead of 12.
    ASSERT_TRUE(fixtures::writeBytes(truncated, std::string("RIFF\x10\0\0\0AVI ", 12)));
    const std::string empty = dir.file("empty.avi");
    ASSERT_TRUE(fixtures::writeClip(empty, 0, 25));  // opens, but holds no frame
    const Case cases[] = {
        {"unreadable file", text, false},
        {"truncated header", truncated, false},
        {"missing file", dir.file("missing.avi"), false},
        {"empty path", "", false},
        {"directory", dir.folder("folder.avi"), false},
        {"clip without frames", empty, true},
    };
    // Each path goes through all four ways in. Loading must fail for every one of them, whereas
    // the results without loading follow the opens column, which is true for the clip without
    // frames alone.
    for (const auto& c : cases) {
        EXPECT_EQ(sourceOpens(c.path), c.opens) << c.what;
        EXPECT_FALSE(readSource(c.path)) << c.what;

        WindowSettings s = earlierSource();
        // A 2x2 marker image: if the failed probe cleared or replaced it, the column count checked
        // below would change.
        cv::Mat image(2, 2, CV_8UC3, cv::Scalar::all(7));
        EXPECT_FALSE(probeSource(c.path, true, s, &image)) << c.what;
        expectUnchanged(s, c.what);
        EXPECT_EQ(image.cols, 2) << c.what;
        // With load off, the clip without frames counts as a success, because no frame is asked
        // for. The settings must stay as they were in that case too.
        EXPECT_EQ(probeSource(c.path, false, s), c.opens) << c.what;
        expectUnchanged(s, c.what);
    }
}

// Folder and file names are both outside ASCII, and the clip's name also holds a space. A path
// altered on its way to the library would not open, so a clip and a still are each read back in
// full.
TEST(ReadSource, ANonAsciiFolderAndFileNameWork) {
    TempDir dir;
    const std::string clip = dir.folder("视频素材") + "/剪辑 一.avi";
    ASSERT_TRUE(fixtures::writeClip(clip, 10, 25));
    const std::string still = dir.folder("视频素材") + "/图片.png";
    ASSERT_TRUE(fixtures::writeStill(still));

    EXPECT_TRUE(sourceOpens(clip));
    const auto probe = readSource(clip);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->frameCount, 10u);
    EXPECT_TRUE(fixtures::isHalfDark(probe->firstImage, 64, 48));
    EXPECT_TRUE(readSource(still));
}

TEST(ProbeSource, A25FpsClipOf250FramesFillsTheWindow) {
    TempDir dir;
    const std::string clip = dir.file("clip.avi");
    ASSERT_TRUE(fixtures::writeClip(clip, 250, 25));

    WindowSettings s = earlierSource();
    // Set beforehand so that the checks at the end can tell a field the probe left alone from one
    // it reset.
    s.cropEnabled = true;
    s.outputPath = "out.c";
    cv::Mat image;
    ASSERT_TRUE(probeSource(clip, true, s, &image));
    EXPECT_EQ(s.probedRate, 25);
    EXPECT_EQ(s.sourceRate, 25);
    EXPECT_EQ(s.firstFrame, 0u);
    EXPECT_EQ(s.frameCount, 250);
    EXPECT_EQ(s.startTimeText, "0.000");
    // 250 frames / 25 fps = 10 seconds, shown with three decimals. The range covers the whole
    // clip, so its end frame is 250, one past the last frame when counting from 0.
    EXPECT_EQ(s.endTimeText, "10.000");
    EXPECT_EQ(s.startFrame, 0u);
    EXPECT_EQ(s.endFrame, 250u);
    EXPECT_EQ(s.cropX, 0u);
    EXPECT_EQ(s.cropY, 0u);
    EXPECT_EQ(s.cropWidth, 64u);
    EXPECT_EQ(s.cropHeight, 48u);
    EXPECT_TRUE(fixtures::isHalfDark(image, 64, 48));
    // The probe leaves the paths and the check box alone.
    EXPECT_EQ(s.sourcePath, "earlier.avi");
    EXPECT_EQ(s.outputPath, "out.c");
    EXPECT_TRUE(s.cropEnabled);
}

// The clip is a good one that could be loaded, so unchanged settings here come from the load flag
// and not from a failure.
TEST(ProbeSource, WithoutLoadOnlyTestsThatTheSourceOpens) {
    TempDir dir;
    const std::string clip = dir.file("clip.avi");
    ASSERT_TRUE(fixtures::writeClip(clip, 10, 25));
    WindowSettings s = earlierSource();
    EXPECT_TRUE(probeSource(clip, false, s));
    expectUnchanged(s, "open test");
}

// No file is involved: applyProbe works from the figures alone. Shown times are frame / rate, so 1
// / 25 gives 0.040 and 300 / 29.97 gives 10.010. With a rate of 0 there is nothing to divide by,
// and both times must read 0.000.
TEST(ApplyProbe, SetsTheWholeRangeAndFrameAndShowsTheTimes) {
    struct Case {
        double rate;
        uint32_t firstFrame, frameCount;
        const char* startShown;
        const char* endShown;
    };
    const Case cases[] = {
        // A capture that reports its first frame at position 1.
        {25, 1, 250, "0.040", "10.000"},
        {25, 0, 250, "0.000", "10.000"},
        {30, 0, 360, "0.000", "12.000"},
        {29.97, 0, 300, "0.000", "10.010"},
        // A still picture: no frame count.
        {25, 0, 0, "0.000", "0.000"},
        // A source that reports no rate: no time can be shown.
        {0, 0, 250, "0.000", "0.000"},
    };
    for (const auto& c : cases) {
        // Starting from filled settings proves that zeros in a probe are written too: for a still,
        // the earlier count of 99 and end frame of 50 must both become 0.
        WindowSettings s = earlierSource();
        s.cropEnabled = true;
        s.rangeEditsEnabled = true;
        SourceProbe probe;
        probe.rate = c.rate;
        probe.firstFrame = c.firstFrame;
        probe.frameCount = c.frameCount;
        probe.width = 640;
        probe.height = 480;
        applyProbe(s, probe);
        EXPECT_EQ(s.probedRate, c.rate);
        EXPECT_EQ(s.sourceRate, c.rate);
        EXPECT_EQ(s.firstFrame, c.firstFrame);
        // The probe holds the count unsigned and the settings hold it signed, so the cast keeps
        // the comparison within one type.
        EXPECT_EQ(s.frameCount, static_cast<int32_t>(c.frameCount));
        EXPECT_EQ(s.startFrame, c.firstFrame);
        // The end is the count itself, not first frame plus count: a source starting at 1 with 250
        // frames gets the range 1 to 250, not 1 to 251.
        EXPECT_EQ(s.endFrame, c.frameCount);
        EXPECT_EQ(s.startTimeText, c.startShown) << c.rate << " " << c.firstFrame;
        EXPECT_EQ(s.endTimeText, c.endShown) << c.rate << " " << c.frameCount;
        EXPECT_EQ(s.sourceWidth, 640u);
        EXPECT_EQ(s.sourceHeight, 480u);
        EXPECT_EQ(s.cropX, 0u);
        EXPECT_EQ(s.cropY, 0u);
        EXPECT_EQ(s.cropWidth, 640u);
        EXPECT_EQ(s.cropHeight, 480u);
        EXPECT_EQ(s.sourcePath, "earlier.avi");
        EXPECT_TRUE(s.cropEnabled);
        EXPECT_TRUE(s.rangeEditsEnabled);
    }
}

}  // namespace
