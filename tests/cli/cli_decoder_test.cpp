#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/cli_fixture.h"
#include "tests/support/clip_fixture.h"
#include "tests/support/encoded_clip.h"

namespace {

using clitest::CliTest;
using clitest::quote;
using clitest::Result;

// Clips the test writes itself: MJPG always, H.264 and MPEG-4 where the
// installed writer makes them. 642 x 360 is not a multiple of 16, so the
// decoders' coded size is larger than the frame.
struct ClipCase {
    const char* fourcc;
    const char* name;
};
const ClipCase kClips[] = {
    {"MJPG", "mjpg.avi"}, {"avc1", "h264.mp4"}, {"mp4v", "mpeg4.mp4"}, {"XVID", "xvid.avi"}};

// Settings that move the rows the scaling reads: sizes, crops, fits, an odd
// output height, algorithms, a range with an end and ranges with a start
// (the seek must land on the capture's frame).
const char* const kSettings[] = {
    "--size 128x64",
    "--size 128x64 --algorithm threshold --invert",
    "--size 84x48 --crop 10,33,500,301 --algorithm ordered-4x4",
    "--size 96x39 --crop 1,1,640,359 --algorithm floyd-steinberg --hold 16",
    "--size 128x32 --fit fit --bar-color white --algorithm atkinson",
    "--size 64x64 --fit fill --auto-levels --algorithm standard",
    "--size 320x240 --algorithm multi-threshold --rate 10",
    "--size 642x360 --algorithm sierra-lite",
    "--size 128x64 --crop 599,300,42,60 --end 0.5",  // inside the odd 641 too
    "--size 128x64 --start 0.4 --end 0.8",
    "--size 128x64 --start 0.52 --algorithm floyd-steinberg",
    "--size 100x40 --start 00:00.9 --crop 3,5,600,300 --rate 7",
};

// The same for a clip shown upright (360 wide, 642 high).
const char* const kUprightSettings[] = {
    "--size 128x64",
    "--size 84x48 --crop 10,33,300,500 --algorithm ordered-4x4",
    "--size 128x32 --fit fit --bar-color white --algorithm atkinson",
    "--size 64x64 --fit fill --auto-levels --algorithm standard",
    "--size 128x64 --start 0.4 --end 0.8",
    "--size 100x40 --start 00:00.9 --crop 3,5,300,600 --rate 7",
};

// Every clip under every setting: the default decoder (FFmpeg's libraries,
// whole frames or only the rows read) writes the bytes the capture writes.
TEST_F(CliTest, TheDirectDecoderWritesTheBytesOfOpenCvsCapture) {
    std::vector<std::string> sources;
    for (const ClipCase& c : kClips) {
        if (fixture::writeMovingClip(dir.file(c.name), c.fourcc, 30, 25, {642, 360})) {
            sources.push_back(c.name);
        } else {
            std::printf("[  NOTE    ] the video writer cannot make %s here\n", c.fourcc);
        }
    }
    // B-frames, and an odd size (whole frames: its coded height is odd).
    const fixture::EncodedClip x264{"libx264", "yuv420p", {642, 360}, 2};
    const fixture::EncodedClip oddMjpeg{"mjpeg", "yuvj420p", {641, 361}, 0};
    if (fixture::writeEncodedClip(dir.file("bframes.mp4"), x264, 30, 25))
        sources.push_back("bframes.mp4");
    if (fixture::writeEncodedClip(dir.file("odd.avi"), oddMjpeg, 30, 25))
        sources.push_back("odd.avi");
    // A phone's clip, filmed upright (a quarter turn: the reader converts and
    // turns only the pixels read), and one filmed upside down.
    if (std::find(sources.begin(), sources.end(), "bframes.mp4") != sources.end()) {
        for (const double degrees : {90.0, 180.0}) {
            const std::string name = "turned" + std::to_string(int(degrees)) + ".mov";
            if (fixture::remuxTurned(dir.file("bframes.mp4"), dir.file(name), degrees))
                sources.push_back(name);
        }
    }
    int rowsOnlyRuns = 0, turnedPixelsRuns = 0;
    for (const std::string& name : sources) {
        const std::string source = dir.file(name);
        const bool upright = name == "turned90.mov";
        for (const char* settings : upright ? std::vector<const char*>(std::begin(kUprightSettings),
                                                                       std::end(kUprightSettings))
                                            : std::vector<const char*>(std::begin(kSettings),
                                                                       std::end(kSettings))) {
            const std::string what = name + " " + settings;
            const std::string direct = dir.file("direct.bin"), capture = dir.file("capture.bin");
            const std::string common = "convert " + quote(source) + " " + settings + " -v";
            const Result a = cli(common + " -o " + quote(direct));
            const Result b = cli(common + " -o " + quote(capture) + " --decoder opencv");
            ASSERT_EQ(a.status, 0) << what << "\n" << a.err;
            ASSERT_EQ(b.status, 0) << what << "\n" << b.err;
            const std::vector<uint8_t> bytes = fixture::readFile(direct);
            ASSERT_FALSE(bytes.empty()) << what;
            ASSERT_EQ(bytes, fixture::readFile(capture)) << what;
            EXPECT_NE(b.err.find("decoded with OpenCV's video capture"), std::string::npos) << what;
            EXPECT_NE(a.err.find("decoded with FFmpeg's libraries"), std::string::npos)
                << what << "\n"
                << a.err;
            const bool partial = a.err.find("converting only the rows") != std::string::npos;
            rowsOnlyRuns += partial;
            turnedPixelsRuns += partial && upright;
        }
    }
    if (std::find(sources.begin(), sources.end(), "turned90.mov") != sources.end()) {
        EXPECT_GT(turnedPixelsRuns, 0);
    }
    // The H.264 and MPEG-4 clips are planar 4:2:0, and so are the writer's
    // MJPG frames: the rows-only conversion must have been compared too.
    EXPECT_GT(rowsOnlyRuns, 0);
}

// A clip cut short, one with damaged frames, a file that is no video and an
// empty one: both decoders end the same way, with the same bytes or the same
// refusal.
TEST_F(CliTest, DamagedAndForeignSourcesEndAlikeWithEitherDecoder) {
    const std::string whole = dir.file("whole.avi");
    ASSERT_TRUE(fixture::writeMovingClip(whole, "MJPG", 30, 25, {160, 120}));
    const std::string bytes = fixture::readText(whole);
    ASSERT_GT(bytes.size(), 4000u);
    std::string scribbled = bytes;
    for (size_t i = bytes.size() / 3; i < bytes.size() / 2; i += 5)
        scribbled[i] = static_cast<char>(i * 13);
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        {"cut.avi", bytes.substr(0, bytes.size() / 2)},
        {"scribbled.avi", scribbled},
        {"notes.mp4", "these are notes, not a video\n"},
        {"empty.avi", ""},
    };
    for (const Case& c : cases) {
        const std::string source = dir.file(c.name);
        {
            std::ofstream out(source, std::ios::binary);
            out << c.content;
        }
        const std::string direct = dir.file("direct.bin"), capture = dir.file("capture.bin");
        const std::string common = "convert " + quote(source) + " --size 32x16 -q";
        const Result a = cli(common + " -o " + quote(direct));
        const Result b = cli(common + " -o " + quote(capture) + " --decoder opencv");
        EXPECT_EQ(a.status, b.status) << c.name << "\n" << a.err << "\n" << b.err;
        EXPECT_EQ(a.err, b.err) << c.name;
        EXPECT_EQ(fixture::readFile(direct), fixture::readFile(capture)) << c.name;
    }
}

// A damaged H.264 stream makes the decoder complain about every slice it
// conceals; those lines are noise to a user and show only with -v.
TEST_F(CliTest, TheDecodersComplaintsShowOnlyWhenVerbose) {
    const std::string whole = dir.file("whole.mp4");
    const fixture::EncodedClip x264{"libx264", "yuv420p", {160, 120}, 0};
    if (!fixture::writeEncodedClip(whole, x264, 40, 25)) GTEST_SKIP() << "no libx264 here";
    std::string bytes = fixture::readText(whole);
    for (size_t i = bytes.size() / 4; i < bytes.size() * 3 / 4; i += 97)
        bytes[i] = static_cast<char>(i * 31);
    const std::string damaged = dir.file("damaged.mp4");
    std::ofstream(damaged, std::ios::binary) << bytes;
    const std::string common = "convert " + quote(damaged) + " --size 32x16 -o ";
    const Result plain = cli(common + quote(dir.file("plain.bin")));
    const Result verbose = cli(common + quote(dir.file("verbose.bin")) + " -v");
    ASSERT_EQ(plain.status, verbose.status) << plain.err;
    EXPECT_EQ(plain.err.find("[h264"), std::string::npos) << plain.err;
    EXPECT_NE(verbose.err.find("[h264"), std::string::npos) << verbose.err;
}

// Frame threads conceal damage with whatever the other threads have decoded
// by then; each decoder must give the same bytes for the same damaged clip on
// every run, whatever the threads' timing, and both the same bytes.
TEST_F(CliTest, EitherDecoderWritesADamagedClipAlikeOnEveryRun) {
    const fixture::EncodedClip x264{"libx264", "yuv420p", {160, 120}, 0};
    const fixture::EncodedClip x264B{"libx264", "yuv420p", {160, 120}, 2};
    const fixture::EncodedClip mpeg4B{"mpeg4", "yuv420p", {160, 120}, 2};
    // Every stride-th byte of the clip's middle half overwritten; each of the
    // H.264 damages comes out in several ways from run to run on frame threads.
    struct Case {
        fixture::EncodedClip clip;
        size_t stride;
    };
    const Case cases[] = {{x264, 97}, {x264, 71}, {x264B, 97}, {x264B, 89}, {mpeg4B, 97}};
    int written = 0;
    for (const Case& c : cases) {
        const std::string name = std::string(c.clip.encoder) + " b" +
                                 std::to_string(c.clip.bFrames) + " every " +
                                 std::to_string(c.stride);
        const std::string damaged = dir.file("damaged.mp4");
        if (!fixture::writeEncodedClip(damaged, c.clip, 40, 25)) continue;
        ++written;
        ASSERT_TRUE(fixture::damageMiddle(damaged, c.stride));
        const std::string out = dir.file("out.bin");
        std::string first;
        int firstStatus = 0;
        for (const char* decoder : {"", " --decoder opencv"}) {
            for (int run = 0; run < 10; ++run) {
                std::remove(out.c_str());
                const Result r = cli("convert " + quote(damaged) + " --size 32x16 -q -o " +
                                     quote(out) + decoder);
                const std::string converted = fixture::readText(out);
                const std::string what = name + decoder + ", run " + std::to_string(run);
                if (first.empty()) {
                    ASSERT_FALSE(converted.empty()) << what << "\n" << r.err;
                    first = converted;
                    firstStatus = r.status;
                }
                EXPECT_EQ(r.status, firstStatus) << what;
                EXPECT_EQ(converted, first) << what << " differs from the first";
                if (converted != first) break;
            }
        }
    }
    if (written == 0) GTEST_SKIP() << "no libx264 or mpeg4 encoder here";
}

// A stream whose picture size changes part way is converted as a player shows
// it, each picture scaled as itself: the same bytes from either decoder, and
// for H.264 the bytes of its parts converted one by one. (The transport
// stream loses its first part's last frame at the join, as ffmpeg does.)
TEST_F(CliTest, AStreamWhoseSizeChangesIsConvertedPictureByPictureByEitherDecoder) {
    struct Case {
        const char* name;
        std::vector<fixture::EncodedClip> parts;
        bool partsWhole;  // every part's frames reach the joined stream
    };
    const Case cases[] = {
        {"joined.h264",
         {{"libx264", "yuv420p", {320, 240}, 2},
          {"libx264", "yuv420p", {64, 32}, 2},
          {"libx264", "yuv420p", {320, 240}, 2}},
         true},
        {"joined.ts",
         {{"mpeg2video", "yuv420p", {320, 240}, 0}, {"mpeg2video", "yuv420p", {48, 32}, 0}},
         false},
    };
    const std::string options = " --size 32x16 --rate 25 -q -o ";
    int written = 0;
    for (const Case& c : cases) {
        const std::string joined = dir.file(c.name);
        if (!fixture::writeJoinedClip(joined, c.parts, 12, 25)) continue;
        ++written;
        std::string byParts;
        for (size_t i = 0; i < c.parts.size(); ++i) {
            const std::string out = dir.file("part.bin");
            const Result r =
                cli("convert " + quote(fixture::partPath(joined, i)) + options + quote(out));
            ASSERT_EQ(r.status, 0) << c.name << " part " << i << "\n" << r.err;
            byParts += fixture::readText(out);
        }
        std::string first;
        for (const char* decoder : {"", " --decoder opencv"}) {
            const std::string out = dir.file("joined.bin");
            const Result r = cli("convert " + quote(joined) + options + quote(out) + decoder);
            const std::string what = std::string(c.name) + decoder;
            ASSERT_EQ(r.status, 0) << what << "\n" << r.err;
            const std::string bytes = fixture::readText(out);
            if (c.partsWhole) {
                EXPECT_EQ(bytes, byParts) << what;
            } else {
                EXPECT_EQ(bytes.size(), byParts.size() - 32 * 16 / 8) << what;
            }
            if (first.empty()) first = bytes;
            EXPECT_EQ(bytes, first) << what << " differs from the default decoder";
        }
    }
    if (written == 0) GTEST_SKIP() << "no libx264 or mpeg2video encoder here";
}

// A picture over 100 megapixels is refused from its header, before anything
// decodes it (a 12,000 x 12,000 PNG took 39 s and 1.8 GB to probe), by the
// probe and by a conversion alike.
TEST_F(CliTest, APictureOverTheSizeLimitIsRefusedBeforeDecoding) {
    const std::string large = dir.file("large.png");
    ASSERT_TRUE(cv::imwrite(large, cv::Mat(12000, 12000, CV_8UC1, cv::Scalar(0)),
                            {cv::IMWRITE_PNG_BILEVEL, 1}));
    const std::string expected = "glyphex-cli: " + large +
                                 " is 12000 x 12000 pixels (144.0 megapixels), over the limit "
                                 "of 100 megapixels\n";
    const std::string out = dir.file("out.bin");
    for (const std::string& command :
         {"probe " + quote(large), "convert " + quote(large) + " -o " + quote(out)}) {
        const Result r = cli(command, "timeout 20");
        EXPECT_EQ(r.status, 1) << command << "\n" << r.err;
        EXPECT_EQ(r.err, expected) << command;
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

// OpenCV's capture lives in a module loaded from beside the program, and only
// when something needs it. A copy of the program is placed as cmake --install
// places it: without the module, and with a file in its place that is no
// library, the default decoder converts as ever, while a run and a probe that
// need the capture fail as a source that does not open fails and name the file
// looked for; with the module, the capture writes the direct reader's bytes.
// A module in the current folder or on LD_LIBRARY_PATH is never taken.
TEST_F(CliTest, TheCaptureModuleIsLoadedFromBesideTheProgramOnlyWhenNeeded) {
    namespace fs = std::filesystem;
    const fs::path bin = dir.folder("prefix/bin");
    const fs::path program = bin / "glyphex-cli";
    fs::copy_file(GLYPHEX_CLI_PATH, program);
    const fs::path module =
        (bin / GLYPHEX_CAPTURE_FROM_BINDIR / "glyphex-capture.so").lexically_normal();
    const std::string notes = dir.file("notes.avi");
    {
        std::ofstream out(notes);
        out << "these are notes, not a video\n";
    }
    const fs::path elsewhere = dir.folder("elsewhere");
    fs::create_directories(elsewhere / "lib/glyphex");
    for (const fs::path& decoy :
         {elsewhere / "glyphex-capture.so", elsewhere / "lib/glyphex/glyphex-capture.so"})
        fs::copy_file(GLYPHEX_CAPTURE_MODULE, decoy);
    const auto run = [&](const std::string& args) {
        const std::string out = dir.file("stdout"), err = dir.file("stderr");
        const std::string command = "cd " + quote(elsewhere.string()) +
                                    " && LD_LIBRARY_PATH=" + quote(elsewhere.string()) + " " +
                                    quote(program.string()) + " " + args + " >" + quote(out) +
                                    " 2>" + quote(err) + " </dev/null";
        const int raw = std::system(command.c_str());
        return Result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, fixture::readText(out),
                      fixture::readText(err)};
    };
    const std::string expectedOut = dir.file("expected.bin");
    ASSERT_EQ(
        cli("convert " + quote(clip) + " -o " + quote(expectedOut) + " --size 32x16 -q").status, 0);
    const std::vector<uint8_t> expected = fixture::readFile(expectedOut);
    ASSERT_FALSE(expected.empty());
    // A 4x2 picture, its left half white and opaque, its right half black and
    // transparent: on white, every pixel is lit.
    const std::string picture = dir.file("still.png");
    cv::Mat rgba(2, 4, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    rgba(cv::Rect(2, 0, 2, 2)).setTo(cv::Scalar(0, 0, 0, 0));
    ASSERT_TRUE(cv::imwrite(picture, rgba));
    const std::string expectedStillFile = dir.file("expected-still.bin");
    ASSERT_EQ(cli("convert " + quote(picture) + " -o " + quote(expectedStillFile) +
                  " --size 4x2 -q --algorithm threshold")
                  .status,
              0);
    const std::vector<uint8_t> expectedStill = fixture::readFile(expectedStillFile);

    enum class Module { Absent, NoLibrary, Installed };
    struct Case {
        const char* what;
        Module module;
        const char* reason;  // in the message when the module does not load
    };
    const Case cases[] = {
        {"no module", Module::Absent, "(not found)"},
        {"no library", Module::NoLibrary, "glyphex-capture.so"},
        {"installed", Module::Installed, ""},
    };
    for (const Case& c : cases) {
        fs::remove(module);
        if (c.module != Module::Absent) fs::create_directories(module.parent_path());
        if (c.module == Module::NoLibrary) std::ofstream(module) << "not a library\n";
        if (c.module == Module::Installed) fs::copy_file(GLYPHEX_CAPTURE_MODULE, module);
        const bool loads = c.module == Module::Installed;
        const std::string missing =
            "OpenCV's capture module (video capture and picture files) did not load: looked "
            "for " +
            module.string();

        const std::string byDirect = dir.file("direct.bin"), byCapture = dir.file("capture.bin");
        fs::remove(byDirect);
        fs::remove(byCapture);
        const Result direct =
            run("convert " + quote(clip) + " -o " + quote(byDirect) + " --size 32x16 -q");
        EXPECT_EQ(direct.status, 0) << c.what << "\n" << direct.err;
        EXPECT_EQ(fixture::readFile(byDirect), expected) << c.what;

        const Result capture = run("convert " + quote(clip) + " -o " + quote(byCapture) +
                                   " --size 32x16 -q --decoder opencv");
        EXPECT_EQ(capture.status, loads ? 0 : 1) << c.what << "\n" << capture.err;
        if (loads) {
            EXPECT_EQ(capture.err, "") << c.what;
            EXPECT_EQ(fixture::readFile(byCapture), expected) << c.what;
        } else {
            EXPECT_NE(capture.err.find("cannot open the source: " + clip), std::string::npos)
                << c.what << "\n"
                << capture.err;
            EXPECT_NE(capture.err.find(missing), std::string::npos) << c.what << "\n"
                                                                    << capture.err;
            EXPECT_NE(capture.err.find(c.reason), std::string::npos) << c.what << "\n"
                                                                     << capture.err;
            EXPECT_FALSE(fs::exists(byCapture)) << c.what;
        }

        // A source the direct reader refuses goes to the capture.
        const Result probe = run("probe " + quote(notes));
        EXPECT_EQ(probe.status, 1) << c.what;
        EXPECT_NE(probe.err.find("cannot open " + notes + " as a video or picture"),
                  std::string::npos)
            << c.what << "\n"
            << probe.err;
        EXPECT_EQ(probe.err.find(missing) != std::string::npos, !loads) << c.what << "\n"
                                                                        << probe.err;

        // A still's alpha is read through the module: without it the picture
        // is not converted with its transparent pixels in their stored colour.
        const std::string fromStill = dir.file("still.bin");
        fs::remove(fromStill);
        const Result still = run("convert " + quote(picture) + " -o " + quote(fromStill) +
                                 " --size 4x2 -q --algorithm threshold");
        EXPECT_EQ(still.status, loads ? 0 : 1) << c.what << "\n" << still.err;
        EXPECT_EQ(still.err.find(missing) != std::string::npos, !loads) << c.what << "\n"
                                                                        << still.err;
        EXPECT_EQ(fs::exists(fromStill), loads) << c.what;
        if (loads) {
            EXPECT_EQ(fixture::readFile(fromStill), expectedStill) << c.what;
        }

        // And view writes its sheet through the module.
        const std::string sheet = dir.file("sheet.png");
        fs::remove(sheet);
        const Result view = run("view " + quote(expectedOut) + " --size 32x16 -o " + quote(sheet));
        EXPECT_EQ(view.status, loads ? 0 : 1) << c.what << "\n" << view.err;
        EXPECT_EQ(view.err.find(missing) != std::string::npos, !loads) << c.what << "\n"
                                                                       << view.err;
        EXPECT_EQ(fs::exists(sheet), loads) << c.what;
    }
}

// Starting the program loads none of OpenCV's file modules (video capture,
// picture files): only the capture module links them.
TEST_F(CliTest, TheProgramDoesNotLinkOpenCvsFileModules) {
    FILE* pipe = ::popen(("ldd " + quote(GLYPHEX_CLI_PATH) + " 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string libraries;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        libraries.append(buffer, n);
    if (::pclose(pipe) != 0 || libraries.empty()) GTEST_SKIP() << "no ldd here";
    EXPECT_NE(libraries.find("libopencv_core"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libopencv_videoio"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libopencv_imgcodecs"), std::string::npos) << libraries;
}

TEST_F(CliTest, AnUnknownDecoderIsRefused) {
    const Result r =
        cli("convert " + quote(clip) + " -o " + quote(dir.file("o.bin")) + " --decoder gstreamer");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--decoder"), std::string::npos) << r.err;
}

}  // namespace
