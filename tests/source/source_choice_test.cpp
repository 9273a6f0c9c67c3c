/*
 * Checks what the window's settings go through when the user picks a source, picks an output or
 * switches the modify box. chooseSourcePath probes the file first and only on success stores its
 * path, fills the range and crop, and derives an output if none is set. The box takes two calls in
 * order: modifyAllowed tests the source and clears the box on refusal, then applyModify unlocks
 * the edits or restores the probed values. Refusals are checked to leave earlier choices in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/settings_rules.h"
#include "core/source_choice.h"
#include "tests/source/source_fixtures.h"

namespace {

using fixtures::TempDir;

// The source's own extension stays and .bin follows it. The rule works on text alone, so none of
// these files need exist and the backslash path gives the same result on any platform.
TEST(SourceChoice, TheDerivedOutputAppendsBinToTheWholePath) {
    struct Case {
        const char* source;
        const char* output;
    };
    const Case cases[] = {
        {"D:\\clip.avi", "D:\\clip.avi.bin"},
        {"/home/user/clip.avi", "/home/user/clip.avi.bin"},
        {"/home/user/视频/剪辑.mkv", "/home/user/视频/剪辑.mkv.bin"},
        {"clip", "clip.bin"},
    };
    for (const auto& c : cases) EXPECT_EQ(derivedOutputPath(c.source), c.output);
}

TEST(SourceChoice, TheOutputTypeIsTheExtensionOfTheFileName) {
    struct Case {
        const char* path;
        const char* type;
    };
    const Case cases[] = {
        {"out.C", "C"},
        {"/tmp/out.bin", "bin"},
        {"/tmp/out.c", "c"},
        {"/tmp/archive.tar.gz", "gz"},
        {"/tmp/数据/输出.bin", "bin"},
        {"/tmp/dir.v2/out", ""},  // the folder's dot is not the file's
        {"/tmp/out", ""},
        {"/tmp/out.", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(outputTypeOf(c.path), c.type) << c.path;
}

TEST(SourceChoice, ChoosingASourceProbesItAndDerivesTheOutputOnce) {
    TempDir dir;
    const std::string first = dir.folder("视频") + "/first.avi";
    const std::string second = dir.file("second.avi");
    ASSERT_TRUE(fixtures::writeClip(first, 10, 25));
    ASSERT_TRUE(fixtures::writeClip(second, 20, 10, 32, 24));

    WindowSettings s;
    cv::Mat image;
    ASSERT_TRUE(chooseSourcePath(s, first, &image));
    EXPECT_EQ(s.sourcePath, first);
    EXPECT_EQ(s.outputPath, first + ".bin");
    EXPECT_EQ(s.outputType, "bin");
    EXPECT_TRUE(s.sourcePreviewEnabled);
    EXPECT_TRUE(s.startEnabled);
    // Deriving an output does not enable its preview; choosing one through chooseOutputPath does.
    EXPECT_FALSE(s.outputPreviewEnabled);
    EXPECT_EQ(s.frameCount, 10);
    // 10 frames / 25 fps = 0.400 seconds. The second clip below differs in count, rate and size,
    // giving 20 / 10 = 2.000, so stale figures cannot pass for new ones.
    EXPECT_EQ(s.endTimeText, "0.400");
    EXPECT_TRUE(fixtures::isHalfDark(image, 64, 48));

    // A later source replaces the probe but keeps the output, derived or not.
    ASSERT_TRUE(chooseSourcePath(s, second, &image));
    EXPECT_EQ(s.sourcePath, second);
    EXPECT_EQ(s.outputPath, first + ".bin");
    EXPECT_EQ(s.frameCount, 20);
    EXPECT_EQ(s.probedRate, 10);
    EXPECT_EQ(s.endTimeText, "2.000");
    EXPECT_EQ(s.cropWidth, 32u);
    EXPECT_EQ(image.cols, 32);
}

// The output is chosen before there is any source, so a path is already set when the source
// arrives and nothing may be derived over it. Its type must stay c, not turn into bin.
TEST(SourceChoice, AChosenOutputIsKept) {
    TempDir dir;
    const std::string clip = dir.file("clip.avi");
    ASSERT_TRUE(fixtures::writeClip(clip, 10, 25));
    WindowSettings s;
    chooseOutputPath(s, "/tmp/lcd.c");
    ASSERT_TRUE(chooseSourcePath(s, clip));
    EXPECT_EQ(s.outputPath, "/tmp/lcd.c");
    EXPECT_EQ(s.outputType, "c");
}

TEST(SourceChoice, AnUnreadableSourceChangesNothing) {
    TempDir dir;
    const std::string clip = dir.file("clip.avi");
    const std::string broken = dir.file("broken.avi");
    const std::string empty = dir.file("empty.avi");
    ASSERT_TRUE(fixtures::writeClip(clip, 10, 25));
    ASSERT_TRUE(fixtures::writeBytes(broken, "not a video"));
    ASSERT_TRUE(fixtures::writeClip(empty, 0, 25));

    // The three fail at different points: one is no video, one opens but yields no frame, and one
    // does not exist. For the settings the outcome must be the same.
    for (const std::string& bad : {broken, empty, dir.file("missing.avi")}) {
        WindowSettings s;
        ASSERT_TRUE(chooseSourcePath(s, clip));
        // An edit that a successful probe would reset to 0, so it shows whether a failed choice
        // has touched the crop.
        s.cropX = 5;
        const WindowSettings before = s;
        EXPECT_FALSE(chooseSourcePath(s, bad)) << bad;
        EXPECT_EQ(s.sourcePath, before.sourcePath) << bad;
        EXPECT_EQ(s.outputPath, before.outputPath) << bad;
        EXPECT_EQ(s.frameCount, before.frameCount) << bad;
        EXPECT_EQ(s.cropX, 5u) << bad;
    }
    // With no source yet, a failed choice derives no output and enables nothing.
    WindowSettings fresh;
    EXPECT_FALSE(chooseSourcePath(fresh, broken));
    EXPECT_EQ(fresh.outputPath, "");
    EXPECT_EQ(fresh.outputType, "");
    EXPECT_FALSE(fresh.startEnabled);
    EXPECT_FALSE(fresh.sourcePreviewEnabled);
}

// A derived output is already in place, and an explicit choice replaces it together with its type.
// The capital C must survive.
TEST(SourceChoice, ChoosingAnOutputTakesItsPathAndType) {
    WindowSettings s;
    s.outputPath = "/v/clip.avi.bin";
    s.outputType = "bin";
    chooseOutputPath(s, "/v/out.C");
    EXPECT_EQ(s.outputPath, "/v/out.C");
    EXPECT_EQ(s.outputType, "C");
    EXPECT_TRUE(s.outputPreviewEnabled);
}

TEST(Modify, WithoutASourceTheBoxIsClearedAgain) {
    TempDir dir;
    const std::string broken = dir.file("broken.avi");
    ASSERT_TRUE(fixtures::writeBytes(broken, "not a video"));
    for (const std::string& path : {std::string(), broken, dir.file("missing.avi")}) {
        WindowSettings s;
        // Set directly, because chooseSourcePath would refuse these paths and leave the source
        // empty.
        s.sourcePath = path;
        s.cropEnabled = true;  // the box has changed before the handler runs
        EXPECT_FALSE(modifyAllowed(s)) << path;
        EXPECT_FALSE(s.cropEnabled) << path;
        EXPECT_FALSE(s.rangeEditsEnabled) << path;
    }
}

TEST(Modify, CheckingKeepsTheEditsAndClearingRestoresTheProbe) {
    TempDir dir;
    const std::string clip = dir.file("clip.avi");
    ASSERT_TRUE(fixtures::writeClip(clip, 250, 25));
    WindowSettings s;
    ASSERT_TRUE(chooseSourcePath(s, clip));

    // Check "修改": the edits unlock, nothing else changes.
    s.cropEnabled = true;
    ASSERT_TRUE(modifyAllowed(s));
    EXPECT_TRUE(s.cropEnabled);
    // False means that the source was not probed again, so there is no new image to show. Clearing
    // the box further down returns true and fills the image.
    EXPECT_FALSE(applyModify(s));
    EXPECT_TRUE(s.rangeEditsEnabled);

    // The user edits rate, crop and time range, as the window's rules settle them.
    s.sourceRate = 12.5;
    s.cropX = 10;
    s.cropY = 20;
    s.cropWidth = 30;
    // 40 rows from row 20 reach row 60, past the clip's 48, and the edits pass through
    // clampRangeEdits before the times are settled.
    s.cropHeight = 40;
    clampRangeEdits(s);
    s.startTimeText = "2";
    s.endTimeText = "4";
    // Seconds become frames at the probed rate of 25, not at the edited 12.5: 2 * 25 = 50 and 4 *
    // 25 = 100. At the edited rate they would be 25 and 50.
    settleTimeRange(s);
    ASSERT_EQ(s.startFrame, 50u);
    ASSERT_EQ(s.endFrame, 100u);

    // Checking again keeps every value.
    EXPECT_FALSE(applyModify(s));
    EXPECT_EQ(s.cropX, 10u);
    EXPECT_EQ(s.sourceRate, 12.5);

    // Clear it: the probed values come back, the edits lock.
    s.cropEnabled = false;
    ASSERT_TRUE(modifyAllowed(s));
    cv::Mat image;
    // The box must already be cleared when this runs, since applyModify goes by cropEnabled to
    // choose between keeping the edits and restoring the probe.
    EXPECT_TRUE(applyModify(s, &image));
    EXPECT_FALSE(s.rangeEditsEnabled);
    EXPECT_EQ(s.sourceRate, 25);
    EXPECT_EQ(s.cropX, 0u);
    EXPECT_EQ(s.cropY, 0u);
    EXPECT_EQ(s.cropWidth, 64u);
    EXPECT_EQ(s.cropHeight, 48u);
    EXPECT_EQ(s.startFrame, 0u);
    EXPECT_EQ(s.endFrame, 250u);
    EXPECT_EQ(s.startTimeText, "0.000");
    EXPECT_EQ(s.endTimeText, "10.000");
    EXPECT_TRUE(fixtures::isHalfDark(image, 64, 48));
}

TEST(Modify, ASourceThatVanishedRefusesTheBox) {
    TempDir dir;
    const std::string clip = dir.file("clip.avi");
    ASSERT_TRUE(fixtures::writeClip(clip, 10, 25));
    WindowSettings s;
    ASSERT_TRUE(chooseSourcePath(s, clip));
    // The settings still hold the path and figures of the successful probe, so modifyAllowed can
    // only refuse by going back to the file itself.
    std::filesystem::remove(clip);
    s.cropEnabled = true;
    EXPECT_FALSE(modifyAllowed(s));
    EXPECT_FALSE(s.cropEnabled);
}

}  // namespace
