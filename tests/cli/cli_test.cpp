#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "core/fill_job.h"
#include "core/pipeline.h"
#include "core/settings_levels.h"
#include "core/source_settings.h"
#include "encode/modulo_rule.h"
#include "source/probe.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/clip_fixture.h"
#include "tests/support/encoded_clip.h"
#include "tests/support/gif_fixture.h"

namespace {

using clitest::CliTest;
using clitest::quote;
using CliRun = clitest::Result;

// The conversion the window would run for these settings, with no window.
void convertThroughTheCore(WindowSettings w) {
    // The settings are taken by value, so the caller's copy keeps the output path it reads back
    // afterwards. decodeThread is called as a plain function on this thread, and callers compare
    // the file as soon as it returns.
    ConvertJob job;
    job.mode = RunMode::ConvertNew;
    fillJob(w, job);
    decodeThread(job, RunTiming{0});
}

TEST_F(CliTest, ConvertsTheWholeSourceFrameByFrame) {
    const std::string out = dir.file("out.bin");
    const CliRun r =
        cli("convert " + clip + " -o " + out + " --size 64x32 --rate 25 --algorithm threshold");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<int> expected;
    for (int i = 1; i <= 12; ++i) expected.push_back(i);
    EXPECT_EQ(fixture::traceRawFrames(fixture::readFile(out)), expected);
    // stdout carries only data; the summary is a message like the others.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "wrote 12 frames, 3072 bytes to " + out + "\n");
}

TEST_F(CliTest, TimeRangeHoldsWhenRepeatsStepPastItsEnd) {
    ASSERT_TRUE(fixture::writeNumberedClip(clip, 40, 10));
    struct Case {
        const char* range;
        const char* rate;
        std::vector<int> inputs;  // the input frame behind each output frame
    };
    const Case cases[] = {
        // 10 -> 30 fps: 2, then 3 output frames per input; 0.5 s is 15 frames.
        {"--end 0.5", "30", {1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6}},
        // 10 -> 25 fps from 1 s to 1.3 s: output frames 25 .. 31; the first input
        // gives one frame, then 2 and 3 alternate.
        {"--start 1 --end 1.3", "25", {11, 12, 12, 13, 13, 13, 14}},
    };
    for (const auto& c : cases) {
        const std::string out = dir.file("range.bin");
        const CliRun r = cli("convert " + clip + " -o " + out + " --size 64x32 --rate " + c.rate +
                             " --algorithm threshold " + c.range);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(fixture::traceRawFrames(fixture::readFile(out)), c.inputs) << c.range;
    }
}

TEST_F(CliTest, ARangeNeverBecomesTheWholeClip) {
    // 12 frames at 25 fps: 0.48 s, a frame every 0.04 s.
    struct Case {
        const char* range;
        int status;
        std::vector<int> inputs;  // when it converts
        const char* message;      // when it is refused
    };
    const Case cases[] = {
        // Ends shorter than one frame keep one frame: an end frame of 0 is no end.
        {"--end 0.001", 0, {1}, ""},
        {"--end 0.03", 0, {1}, ""},
        {"--start 0.2 --end 0.201", 0, {6}, ""},
        {"--start 0.44", 0, {12}, ""},
        // A start past the end is refused alike with and without an end.
        {"--start 0.48", 2, {}, "the start is past the end of the source at 0.480 s\n"},
        {"--start 5 --end 6", 2, {}, "the start is past the end of the source at 0.480 s\n"},
        {"--start 0.5 --end 0.6", 2, {}, "the start is past the end of the source at 0.480 s\n"},
    };
    for (const auto& c : cases) {
        const std::string out = dir.file("range.bin");
        std::filesystem::remove(out);
        const CliRun r = cli("convert " + clip + " -o " + out +
                             " --size 64x32 --rate 25 --algorithm threshold -q " + c.range);
        EXPECT_EQ(r.status, c.status) << c.range << ": " << r.err;
        if (c.status == 0) {
            EXPECT_EQ(fixture::traceRawFrames(fixture::readFile(out)), c.inputs) << c.range;
        } else {
            EXPECT_EQ(r.err, std::string("glyphex-cli: ") + c.message) << c.range;
            EXPECT_FALSE(std::filesystem::exists(out)) << c.range;
        }
    }
}

TEST_F(CliTest, WritesWhatTheCoreWritesForTheSameSettings) {
    // The same settings through the core directly, as the window would run them.
    WindowSettings w;
    ASSERT_TRUE(probeSource(clip, true, w));
    w.sourcePath = clip;
    w.outputPath = dir.file("core.c");
    w.outputType = "c";
    w.params.outWidth = 50;
    w.params.outHeight = 20;
    w.outputRate = 10;
    w.startFrame = 0;
    w.endFrame = 0;
    w.algorithm = BinariseAlgorithm::StandardDiffusion;
    w.params.grayLevel = 7.5;
    w.params.threshold = 100.25;
    w.params.invert = true;
    w.cropEnabled = true;
    w.cropX = 10;
    w.cropY = 5;
    w.cropWidth = 120;
    w.cropHeight = 100;
    ModuloRule rule;
    ASSERT_TRUE(parseRuleCode("MHBV-RDLU-M-N", rule));
    w.params.scanMode = rule.scanMode;
    w.params.scanDirection = rule.scanDirection;
    w.params.bitOrder = rule.bitOrder;
    convertThroughTheCore(w);

    const std::string out = dir.file("cli.c");
    const CliRun r = cli("convert " + clip + " -o " + out +
                         " --size 50x20 --rate 10 --algorithm standard --gray 7.5"
                         " --threshold 100.25 --invert --crop 10,5,120,100"
                         " --rule MHBV-RDLU-M-N -q");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(fixture::readFile(out), fixture::readFile(w.outputPath));
    EXPECT_GT(fixture::readFile(out).size(), 40u);
}

TEST_F(CliTest, LooksWriteWhatTheCoreWritesForTheSameSettings) {
    struct Case {
        const char* args;
        BinariseAlgorithm algorithm;
        int32_t hold;
        OutputFit fit;
        int32_t barLevel;
        bool autoLevels;
        double brightness, contrast, gamma;
    };
    const Case cases[] = {
        {"--algorithm floyd-steinberg --hold 16 --fit fit --bar-color white --gamma 1.5",
         BinariseAlgorithm::FloydSteinberg, 16, OutputFit::Fit, 255, false, 0, 1, 1.5},
        {"--algorithm ordered-8x8 --fit fill --brightness -20 --contrast 1.25 --auto-levels",
         BinariseAlgorithm::Ordered8x8, 0, OutputFit::Fill, 0, true, -20, 1.25, 1},
        {"--algorithm atkinson --hold 32", BinariseAlgorithm::Atkinson, 32, OutputFit::Stretch, 0,
         false, 0, 1, 1},
    };
    for (const auto& c : cases) {
        WindowSettings w;
        ASSERT_TRUE(probeSource(clip, true, w));
        w.sourcePath = clip;
        w.outputPath = dir.file("core.bin");
        w.outputType = "bin";
        w.params.outWidth = 48;
        w.params.outHeight = 40;
        w.outputRate = 25;
        w.startFrame = 0;
        w.endFrame = 0;
        w.algorithm = c.algorithm;
        selectAlgorithm(w);
        w.params.holdBand = c.hold;
        w.params.fit = c.fit;
        w.params.barLevel = c.barLevel;
        w.params.autoLevels = c.autoLevels;
        w.params.brightness = c.brightness;
        w.params.contrast = c.contrast;
        w.params.gamma = c.gamma;
        convertThroughTheCore(w);

        const std::string out = dir.file("cli.bin");
        const CliRun r =
            cli("convert " + clip + " -o " + out + " --size 48x40 --rate 25 -q " + c.args);
        ASSERT_EQ(r.status, 0) << c.args << ": " << r.err;
        EXPECT_EQ(fixture::readFile(out).size(), 12u * 6 * 40) << c.args;
        EXPECT_EQ(fixture::readFile(out), fixture::readFile(w.outputPath)) << c.args;
    }
}

TEST_F(CliTest, TransparentPartsOfAStillComeOutLight) {
    // 64 x 32: the left half opaque black, the right half transparent (black
    // stored under it), which the capture alone would turn black.
    cv::Mat picture(32, 64, CV_8UC4, cv::Scalar(0, 0, 0, 255));
    picture(cv::Rect(32, 0, 32, 32)).setTo(cv::Scalar(0, 0, 0, 0));
    const std::string still = dir.file("alpha.png"), out = dir.file("alpha.bin");
    ASSERT_TRUE(cv::imwrite(still, picture));
    const CliRun r = cli("convert " + still + " -o " + out +
                         " --size 64x32 --source-rate 25 --algorithm threshold -q");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t> bytes = fixture::readFile(out);
    ASSERT_EQ(bytes.size(), 8u * 32);
    // MHBH rows of 8 bytes, a dark pixel a 1 bit; the 54 x 8 mark covers
    // columns 1..54 of rows 1..8.
    for (int row = 0; row < 32; ++row) {
        for (int b = row < 10 ? 7 : 0; b < 8; ++b)
            EXPECT_EQ(bytes[row * 8 + b], b < 4 ? 0xFF : 0x00) << row << "," << b;
    }
}

TEST_F(CliTest, RefusesValuesOutsideTheWindowsRanges) {
    struct Case {
        const char* args;
        const char* named;  // the option the error line must name
    };
    const Case cases[] = {
        {"--size 0x64", "--size"},
        {"--size 1921x64", "--size"},
        {"--size 128x1081", "--size"},
        {"--size 128", "--size"},
        {"--rate 0", "--rate"},
        {"--rate 601", "--rate"},
        {"--rate abc", "--rate"},
        {"--source-rate -5", "--source-rate"},
        // Too slow to end: 1e-300 fps makes billions of frames of a short clip.
        {"--rate 0.0099", "--rate"},
        {"--source-rate 1e-300", "--source-rate"},
        {"--threshold 0.5", "--threshold"},
        {"--threshold 257", "--threshold"},
        {"--gray 17", "--gray"},
        {"--algorithm multi-threshold --gray 33", "--gray"},
        {"--algorithm threshold --gray 4", "--gray"},
        {"--algorithm floyd", "--algorithm"},
        {"--rule MHBH-LURD-X-N", "--rule"},
        {"--format png", "--format"},
        {"--crop 160,0,10,10", "--crop"},
        {"--crop 0,120,10,10", "--crop"},
        {"--crop 0,0,0,10", "--crop"},
        {"--crop 1,2,3", "--crop"},
        // Inside the frame, but running past its edge: refused, not cut.
        {"--crop 100,80,100,30", "--crop 100,80,100,30 leaves the 160x120 source"},
        {"--crop 0,100,160,30", "Y+H at most 120"},
        {"--start -1", "--start"},
        {"--start 2 --end 1", "--end"},
        {"--algorithm atkinson --gray 4", "--gray"},
        {"--algorithm floyd-steinberg --hold -1", "--hold"},
        {"--algorithm floyd-steinberg --hold 2.5", "--hold"},
        {"--algorithm floyd-steinberg --hold 256", "--hold"},
        {"--hold 8", "--hold"},  // four-direction holds nothing
        {"--brightness 256", "--brightness"},
        {"--contrast -0.5", "--contrast"},
        {"--gamma 0", "--gamma"},
        {"--fit square", "--fit"},
        {"--bar-color red", "--bar-color"},
    };
    const std::string out = dir.file("refused.bin");
    for (const auto& c : cases) {
        const CliRun r = cli("convert " + clip + " -o " + out + " " + c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.args;
    }
}

TEST_F(CliTest, SourceAndOutputFailuresLeaveNothingThatLooksComplete) {
    const std::string garbage = dir.file("garbage.avi");
    std::ofstream(garbage) << "not a video";
    for (const std::string& source : {dir.file("missing.avi"), garbage}) {
        const CliRun r = cli("convert " + quote(source) + " -o " + dir.file("x.bin"));
        EXPECT_EQ(r.status, 1) << source;
        EXPECT_NE(r.err.find(source), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("x.bin")));
    }
    const CliRun noDir = cli("convert " + clip + " -o " + dir.file("none/out.c"));
    EXPECT_EQ(noDir.status, 1);
    EXPECT_NE(noDir.err.find("none/out.c"), std::string::npos) << noDir.err;

    if (std::filesystem::exists("/dev/full")) {
        const CliRun full = cli("convert " + clip + " -o /dev/full --format bin");
        EXPECT_EQ(full.status, 1);
        EXPECT_NE(full.err.find("/dev/full"), std::string::npos) << full.err;
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    }
}

// A disk that fills up halfway through a run: a tiny tmpfs, where the machine
// lets us mount one (root, outside a locked-down container).
class FullDiskTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        mount = dir.file("small");
        std::filesystem::create_directory(mount);
        const std::string command =
            "mount -t tmpfs -o size=64k tmpfs " + mount + " >/dev/null 2>&1";
        // The user is tested first, so no mount is tried without root. After a skip in SetUp gtest
        // leaves out the test body but still runs TearDown, which is why success is recorded in a
        // flag.
        if (geteuid() != 0 || std::system(command.c_str()) != 0) {
            GTEST_SKIP() << "cannot mount a small tmpfs here";
        }
        mounted = true;
    }
    void TearDown() override {
        // Unmounts only what SetUp managed to mount; the flag is still false when the test was
        // skipped.
        if (mounted) std::system(("umount " + mount).c_str());
    }
    std::string mount;
    bool mounted = false;
};

TEST_F(FullDiskTest, ARunThatFillsTheDiskFailsAndTakesItsWritesBack) {
    const std::string longClip = dir.file("long.avi");
    ASSERT_TRUE(fixture::writeNumberedClip(longClip, 120, 25));
    const std::string fresh = mount + "/fresh.bin";
    const CliRun r = cli("convert " + longClip + " -o " + fresh + " --size 128x64");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(fresh), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << "no success line for a failed run";
    EXPECT_FALSE(std::filesystem::exists(fresh));

    const std::string kept = mount + "/kept.c";
    ASSERT_EQ(cli("convert " + clip + " -o " + kept + " --size 16x8 -q").status, 0);
    const auto before = fixture::readFile(kept);
    EXPECT_EQ(cli("convert " + longClip + " -o " + kept + " --size 128x64 --append -q").status, 1);
    EXPECT_EQ(fixture::readFile(kept), before) << "an appended run that failed is taken back";
}

TEST_F(CliTest, ASourceThatEndsEarlyIsConvertedAndReported) {
    // A clip cut off halfway: its header still promises all 40 frames.
    ASSERT_TRUE(fixture::writeNumberedClip(clip, 40, 25));
    std::filesystem::resize_file(clip, std::filesystem::file_size(clip) / 2);
    const std::string out = dir.file("early.bin");
    auto run = [&](const std::string& extra) {
        std::filesystem::remove(out);
        return cli("convert " + clip + " -o " + out +
                   " --size 64x32 --rate 25 --algorithm threshold -q " + extra);
    };
    // Where the cut clip really ends, from the whole run's report.
    const CliRun whole = run("");
    const std::string said = "the source ended at frame ";
    const size_t at = whole.err.find(said);
    ASSERT_NE(at, std::string::npos) << whole.err;
    const int last = std::atoi(whole.err.c_str() + at + said.size());
    ASSERT_TRUE(last > 10 && last < 40) << whole.err;
    EXPECT_NE(whole.err.find(said + std::to_string(last) + " of the 40 its header promised\n"),
              std::string::npos)
        << whole.err;

    auto frames = [](int first, int end) {
        std::vector<int> v;
        for (int i = first; i <= end; ++i) v.push_back(i);
        return v;
    };
    struct Case {
        std::string extra;
        int status;
        bool reported;
        std::vector<int> inputs;  // the file is written either way
    };
    const Case cases[] = {
        {"", 0, true, frames(1, last)},
        {"--strict", 3, true, frames(1, last)},
        // The range ends before the cut: the run got all it asked for.
        {"--end 0.4 --strict", 0, false, frames(1, 10)},
        {"--start 0.4 --end 1.2 --strict", 3, true, frames(11, last)},
    };
    for (const Case& c : cases) {
        const CliRun r = run(c.extra);
        EXPECT_EQ(r.status, c.status) << c.extra << ": " << r.err;
        EXPECT_EQ(r.err.find(said) != std::string::npos, c.reported) << c.extra << ": " << r.err;
        EXPECT_EQ(fixture::traceRawFrames(fixture::readFile(out)), c.inputs) << c.extra;
    }
}

// A whole MP4 whose writer gave its packets no durations: its last frame
// lasts no time, its edit ends where that frame begins, and the container
// marks it never to be shown, so no decoder gives it. Its end, one frame short
// of the count its header states, is no early end, with B-frames or without
// and with either decoder. The source rate is set: the header's, 100 frames
// over 99 frames' time, would drop one on the way to 25.
TEST_F(CliTest, AWholeClipWhoseLastFrameIsNeverShownEndsWithoutAReport) {
    const std::string out = dir.file("whole.bin");
    std::vector<int> shown;
    for (int i = 1; i <= 99; ++i) shown.push_back(i);
    for (const int bFrames : {3, 0}) {
        const std::string source = dir.file("whole-b" + std::to_string(bFrames) + ".mp4");
        if (!fixture::writeNumberedEncodedClip(source, {"libx264", "yuv420p", {160, 120}, bFrames},
                                               100, 25))
            GTEST_SKIP() << "this FFmpeg has no libx264";
        for (const std::string decoder : {"", " --decoder opencv"}) {
            std::filesystem::remove(out);
            const CliRun r = cli("convert " + source + " -o " + out +
                                 " --size 64x32 --source-rate 25 --rate 25 --algorithm threshold"
                                 " --strict -q" + decoder);
            EXPECT_EQ(r.status, 0) << source << decoder << ": " << r.err;
            EXPECT_EQ(r.err.find("the source ended"), std::string::npos) << r.err;
            EXPECT_EQ(fixture::traceRawFrames(fixture::readFile(out)), shown) << source << decoder;
        }
    }
}

// Whole clips whose frames are not evenly spaced, converted to their end. A
// container that states no frame count has its duration times its header's
// rate instead (741 for 68 frames), which the clip never had, so its end is
// no early end. An MP4 states its count, which a whole one reaches; from a
// start found by its time the run cannot tell which frame it began at (frames
// that come fast and then slowly put it past the number the start gives).
TEST_F(CliTest, AWholeUnevenlySpacedClipEndsWithoutAReport) {
    std::vector<int64_t> heldThenMoving, movingThenHeld;
    for (int i = 0; i < 8; ++i) heldThenMoving.push_back(i * 3500);
    for (int i = 1; i <= 60; ++i) heldThenMoving.push_back(24500 + i * 85);
    for (int i = 0; i < 60; ++i) movingThenHeld.push_back(i * 85);
    for (int i = 1; i <= 8; ++i) movingThenHeld.push_back(5015 + i * 3500);
    const std::string out = dir.file("uneven.bin");
    int made = 0;
    for (const auto& times : {heldThenMoving, movingThenHeld}) {
        for (const std::string extension : {"mkv", "mp4"}) {
            const std::string source =
                dir.file("uneven" + std::to_string(made++) + "." + extension);
            ASSERT_TRUE(
                fixture::writeTimedClip(source, {"mpeg4", "yuv420p", {160, 120}, 0}, times, 25));
            for (const std::string start : {"", "--start 2"}) {
                const CliRun r =
                    cli("convert " + source + " -o " + out + " --size 64x32 --strict -q " + start);
                EXPECT_EQ(r.status, 0) << source << " " << start << ": " << r.err;
                EXPECT_EQ(r.err.find("the source ended"), std::string::npos) << r.err;
            }
        }
    }
    // A GIF of 30 fps as view writes one, its delays 3, 4, 3 hundredths: the
    // feed goes by the clock, and its last frame comes in on the step that
    // ends the run.
    std::vector<int> delays;
    for (int i = 0; i < 30; ++i) delays.push_back(i % 3 == 1 ? 4 : 3);
    const std::string gif = dir.file("uneven.gif");
    ASSERT_TRUE(fixture::writeNumberedGif(gif, delays, {64, 32}));
    const CliRun r = cli("convert " + gif + " -o " + out + " --size 64x32 --strict -q");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("the source ended"), std::string::npos) << r.err;
}

TEST_F(CliTest, ANamedPipeSourceIsRefusedWithoutWaitingForAWriter) {
    const std::string pipe = dir.file("pipe.avi");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& args :
         {"convert " + pipe + " -o " + dir.file("out.bin"), "probe " + pipe}) {
        // timeout(1) only keeps a hang from stalling the suite; nothing is timed.
        const CliRun r = cli(args, "timeout 60");
        EXPECT_EQ(r.status, 1) << args << ": " << r.err;
        EXPECT_NE(r.err.find("named pipe"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.bin")));
    }
}

TEST_F(CliTest, DataToStdoutEqualsTheFile) {
    for (const char* format : {"bin", "c"}) {
        const std::string file = dir.file(std::string("file.") + format);
        ASSERT_EQ(cli("convert " + clip + " -o " + file + " --size 16x8 -q").status, 0);
        const CliRun piped = cli("convert " + clip + " -o - --format " + format + " --size 16x8");
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(piped.out, fixture::readText(file)) << format;
        EXPECT_NE(piped.err.find("to stdout"), std::string::npos) << piped.err;
        EXPECT_FALSE(std::filesystem::exists("-")) << "no file named -";
    }
}

TEST_F(CliTest, AppendAddsASecondCompleteArray) {
    // The upper-case extension has to select C output as well, with no --format given.
    const std::string out = dir.file("frames.C");
    ASSERT_EQ(cli("convert " + clip + " -o " + out + " --size 16x8 -q").status, 0);
    const std::string first = fixture::readText(out);
    // The text ends at the closing brace and semicolon with no line break after it, so an appended
    // array starts right behind them.
    ASSERT_EQ(first.substr(first.size() - 4), "\r\n};");
    ASSERT_EQ(cli("convert " + clip + " -o " + out + " --size 16x8 -q --append").status, 0);
    const std::string both = fixture::readText(out);
    EXPECT_EQ(both.substr(0, first.size()), first);
    // The second run has the same settings, so what it adds must equal the first file exactly,
    // with no separator and no shortened heading.
    EXPECT_EQ(both.substr(first.size()), first);
}

TEST_F(CliTest, ProbeReportsWhatTheWindowFills) {
    const CliRun video = cli("probe " + clip);
    ASSERT_EQ(video.status, 0) << video.err;
    const std::string figures = "rate: 25\nfirst frame: 0\nframe count: 12\nframe size: 160x120\n";
    EXPECT_EQ(video.out.substr(0, figures.size()), figures);

    const std::string still = dir.file("still.jpg");
    ASSERT_TRUE(cv::imwrite(still, fixture::numberedFrame(3, {40, 30})));
    const CliRun picture = cli("probe " + still);
    ASSERT_EQ(picture.status, 0) << picture.err;
    EXPECT_NE(picture.out.find("first frame: 0\n"), std::string::npos) << picture.out;
    EXPECT_NE(picture.out.find("frame size: 40x30\n"), std::string::npos) << picture.out;
    EXPECT_EQ(picture.out.find('-'), std::string::npos) << "no negative counts: " << picture.out;

    EXPECT_EQ(cli("probe " + dir.file("missing.avi")).status, 1);
}

TEST_F(CliTest, HelpVersionAndUsage) {
    const CliRun help = cli("convert --help");
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--size",        "--rate",  "--source-rate", "--start",         "--end",      "--crop",
          "--algorithm",   "--gray",  "--threshold",   "--invert",        "--rule",     "--format",
          "--append",      "--quiet", "--hold",        "--brightness",    "--contrast", "--gamma",
          "--auto-levels", "--fit",   "--bar-color",   "floyd-steinberg", "ordered-4x4"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_NE(help.out.find("0.01..600"), std::string::npos) << "the lowest rate";
    const CliRun version = cli("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("glyphex-cli ") + GLYPHEX_VERSION + "\n");
    EXPECT_EQ(cli("").status, 2);
    EXPECT_EQ(cli("convert " + clip).status, 2);  // no output
}

}  // namespace

namespace {

// Four pictures that differ: a bar moving down a gradient.
void writeNumberedPictures(const std::string& pattern, int first, int count) {
    for (int i = 0; i < count; ++i) {
        cv::Mat picture(48, 64, CV_8UC3);
        for (int y = 0; y < picture.rows; ++y)
            picture.row(y).setTo(cv::Scalar::all((y * 5 + 40 * i) % 256));
        // The bar takes rows 10i to 10i + 7 of 48, so i can be at most 4: the fifth bar ends on
        // the last row and a sixth would lie outside the picture. The bar's shade also falls by 60
        // a picture, from 255 to 75 for the four in use.
        picture.rowRange(i * 10, i * 10 + 8).setTo(cv::Scalar::all(255 - 60 * i));
        char name[64];
        // The pattern itself is the printf format, so it must hold exactly one integer field. With
        // its folder it has to come to at most 63 characters, as snprintf cuts off the rest.
        std::snprintf(name, sizeof name, pattern.c_str(), first + i);
        ASSERT_TRUE(cv::imwrite(name, picture));
    }
}

}  // namespace

// A numbered picture sequence is named as ffmpeg takes it ("frame_%03d.png",
// from whichever of 0..4 is there first) and plays at ffmpeg's 25 pictures a
// second, or at --source-rate: its frames are its pictures converted one by
// one, each shown for as long as the rate says.
TEST_F(CliTest, APictureSequenceIsReadAsFfmpegNamesIt) {
    const std::string pattern = dir.file("frame_%03d.png");
    writeNumberedPictures(pattern, 1, 4);
    const std::string looks = " --size 32x16 --algorithm threshold --no-mark -q -o ";
    std::vector<std::string> pictures;
    for (int i = 1; i <= 4; ++i) {
        const std::string out = dir.file("one.bin");
        char name[64];
        std::snprintf(name, sizeof name, pattern.c_str(), i);
        ASSERT_EQ(cli("convert " + quote(name) + looks + quote(out) + " --rate 25").status, 0);
        pictures.push_back(fixture::readText(out));
    }
    const CliRun probe = cli("probe " + quote(pattern));
    ASSERT_EQ(probe.status, 0) << probe.err;
    EXPECT_NE(probe.out.find("rate: 25\n"), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("frame count: 4\n"), std::string::npos) << probe.out;

    const std::string out = dir.file("sequence.bin");
    for (const char* decoder : {"", " --decoder opencv"}) {
        ASSERT_EQ(
            cli("convert " + quote(pattern) + looks + quote(out) + " --rate 25" + decoder).status,
            0)
            << decoder;
        EXPECT_EQ(fixture::readText(out), pictures[0] + pictures[1] + pictures[2] + pictures[3])
            << decoder;
    }
    // At half ffmpeg's rate each picture is shown for two frames at 25 (the
    // rate conversion's phase may give the first or the last one).
    ASSERT_EQ(
        cli("convert " + quote(pattern) + looks + quote(out) + " --rate 25 --source-rate 12.5")
            .status,
        0);
    const std::string slow = fixture::readText(out);
    const size_t frame = pictures[0].size();
    ASSERT_EQ(slow.size() % frame, 0u);
    ASSERT_GE(slow.size() / frame, 7u);
    size_t shown = 0, times = 0;
    for (size_t at = 0; at < slow.size(); at += frame) {
        const std::string f = slow.substr(at, frame);
        if (shown + 1 < pictures.size() && f == pictures[shown + 1] && times > 0) {
            ++shown;
            times = 0;
        }
        ASSERT_EQ(f, pictures[shown]) << "frame " << at / frame;
        EXPECT_LE(++times, 2u) << "frame " << at / frame;
    }
    EXPECT_EQ(shown, pictures.size() - 1);

    const CliRun none = cli("convert " + quote(dir.file("none_%03d.png")) + " -o " + quote(out));
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no such file"), std::string::npos) << none.err;
}

// "-" reads the source from standard input, as the same file named would be
// read, and leaves no temporary file behind; a range that starts later would
// need a seek, which a stream cannot do, and is refused.
TEST_F(CliTest, StandardInputIsASourceWhenNothingNeedsASeek) {
    const std::string named = dir.file("named.bin"), piped = dir.file("piped.bin");
    ASSERT_EQ(cli("convert " + quote(clip) + " --size 32x16 -q -o " + quote(named)).status, 0);
    const std::string spool = dir.folder("spool");
    const auto fromStdin = [&](const std::string& args) {
        const std::string err = dir.file("stdin.err");
        const std::string command = "TMPDIR=" + quote(spool) + " " + GLYPHEX_CLI_PATH + " " + args +
                                    " <" + quote(clip) + " >" + quote(dir.file("stdin.out")) +
                                    " 2>" + quote(err);
        const int raw = std::system(command.c_str());
        return CliRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
                      fixture::readText(dir.file("stdin.out")), fixture::readText(err)};
    };
    const CliRun r = fromStdin("convert - --size 32x16 -q -o " + quote(piped));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fixture::readText(piped), fixture::readText(named));
    const CliRun probe = fromStdin("probe -");
    EXPECT_EQ(probe.status, 0) << probe.err;
    EXPECT_NE(probe.out.find("frame count: 12\n"), std::string::npos) << probe.out;

    std::remove(piped.c_str());
    const CliRun sought = fromStdin("convert - --start 0.2 -o " + quote(piped));
    EXPECT_EQ(sought.status, 2);
    EXPECT_NE(sought.err.find("--start needs a seek"), std::string::npos) << sought.err;
    EXPECT_FALSE(std::filesystem::exists(piped));
    EXPECT_TRUE(std::filesystem::is_empty(spool));
}
