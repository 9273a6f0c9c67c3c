#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/videoio.hpp>

#include "source/capture/capture_reader.h"
#include "source/ffmpeg_reader.h"
#include "source/frame_reader.h"
#include "source/shown_capture.h"
#include "source/source_capture.h"
#include "tests/source/source_fixtures.h"
#include "tests/support/encoded_clip.h"

namespace {

using fixtures::TempDir;

// The clips every comparison reads: each codec the installed writer makes, at
// two sizes that are no multiple of 16, so most codecs decode a larger coded
// size than the frame shows. The writer rounds 641 x 361 down to 640 x 360;
// the clips of FFmpeg's own encoders below bring the odd sizes.
struct ClipCase {
    const char* fourcc;
    const char* extension;
};
const ClipCase kClips[] = {
    {"MJPG", "avi"}, {"mp4v", "mp4"}, {"XVID", "avi"}, {"FMP4", "avi"},
    {"avc1", "mp4"}, {"H264", "mkv"}, {"MP42", "avi"},
};
const cv::Size kSizes[] = {{641, 361}, {642, 360}};
constexpr int kFrames = 24;

std::string clipName(const ClipCase& c, cv::Size size) {
    return std::string(c.fourcc) + "-" + std::to_string(size.width) + "x" +
           std::to_string(size.height) + "." + c.extension;
}

// The capture as the core shows it (source/shown_capture.h); nullptr when it
// does not open.
std::unique_ptr<SourceReader> shownCaptureOf(const std::string& path) {
    auto capture = std::make_unique<CaptureReader>();
    if (!capture->open(path)) return nullptr;
    return shownCapture(std::move(capture), path);
}

// Reads both sources to their ends and compares every frame byte for byte and
// every time; a run positions its capture at 0 before reading, and the
// reader's rewind stands for that.
// With seekMs, both are first set to that position (as a run that starts
// later sets its capture).
void expectSameFrames(const std::string& path, bool rewound, const std::string& what,
                      double seekMs = 0) {
    const std::unique_ptr<SourceReader> capture = shownCaptureOf(path);
    ASSERT_TRUE(capture) << what;
    FfmpegReader direct;
    ASSERT_TRUE(direct.open(path)) << what;
    if (seekMs != 0) {
        capture->seek(seekMs);
        direct.seek(seekMs);
    } else if (rewound) {
        capture->seek(0);
        direct.rewind();
    }
    EXPECT_EQ(direct.rate(), capture->rate()) << what;
    EXPECT_EQ(direct.frameCount(), capture->frameCount()) << what;
    cv::Mat expected, got;
    double expectedMs = -1, gotMs = -1;
    int frames = 0;
    for (;;) {
        const bool more = capture->read(expected, expectedMs);
        ASSERT_EQ(direct.read(got, gotMs), more) << what << ", frame " << frames + 1;
        if (!more) break;
        ++frames;
        ASSERT_EQ(got.size(), expected.size()) << what << ", frame " << frames;
        ASSERT_EQ(got.type(), expected.type()) << what << ", frame " << frames;
        ASSERT_EQ(cv::norm(got, expected, cv::NORM_INF), 0) << what << ", frame " << frames;
        EXPECT_EQ(gotMs, expectedMs) << what << ", frame " << frames;
    }
    if (seekMs == 0) {
        EXPECT_GT(frames, 0) << what;
    }
}

TEST(FfmpegReader, ReadsEveryFrameOfEveryWrittenClipAsTheCaptureDoes) {
    TempDir dir;
    int made = 0;
    for (const ClipCase& c : kClips) {
        for (const cv::Size size : kSizes) {
            const std::string path = dir.file(clipName(c, size));
            if (!fixture::writeMovingClip(path, c.fourcc, kFrames, 25, size)) continue;
            ++made;
            for (const bool rewound : {true, false})
                expectSameFrames(path, rewound,
                                 clipName(c, size) + (rewound ? " rewound" : " as opened"));
        }
    }
    // MJPG is always there; the others depend on the codecs FFmpeg was built with.
    EXPECT_GE(made, 2);
}

TEST(FfmpegReader, EachCodecTheWriterOffersIsMade) {
    // Says which codecs the comparison above covered on this machine, and
    // skips those the installed writer cannot make.
    TempDir dir;
    for (const ClipCase& c : kClips) {
        const std::string path = dir.file(clipName(c, {64, 48}));
        if (!fixture::writeMovingClip(path, c.fourcc, 2, 25, {64, 48}))
            std::printf("[  NOTE    ] the video writer cannot make %s here\n", c.fourcc);
    }
}

TEST(FfmpegReader, ReadsPicturesAndGifsAsTheCaptureDoes) {
    TempDir dir;
    struct Case {
        const char* name;
        bool made;
    };
    const std::string png = dir.file("still.png"), jpg = dir.file("still.jpg"),
                      bmp = dir.file("still.bmp"), gif = dir.file("still.gif");
    const Case cases[] = {
        {"still.png", fixtures::writeStill(png, 65, 47)},
        {"still.jpg", fixtures::writeStill(jpg, 64, 48)},
        {"still.bmp", fixtures::writeStill(bmp, 63, 49)},
        {"still.gif", fixtures::writeGif(gif, 40, 30)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.made) << c.name;
        for (const bool rewound : {true, false})
            expectSameFrames(dir.file(c.name), rewound, c.name);
    }
}

// Clips marked as filmed turned: both decoders turn their frames upright (a
// quarter turn swaps the sides), frame for frame alike; where to is
// display_turn_test's matter.
TEST(FfmpegReader, TurnsFramesByTheDisplayMatrixAsTheCaptureDoes) {
    TempDir dir;
    const std::string plain = dir.file("plain.avi");
    ASSERT_TRUE(fixture::writeMovingClip(plain, "MJPG", 6, 25, {96, 64}));
    for (const double degrees : {90.0, -90.0, 180.0, 45.0}) {
        const std::string turned = dir.file("turned" + std::to_string(int(degrees)) + ".mov");
        ASSERT_TRUE(fixture::remuxTurned(plain, turned, degrees)) << degrees;
        expectSameFrames(turned, true, "turned by " + std::to_string(degrees));
        const std::unique_ptr<SourceReader> capture = shownCaptureOf(turned);
        ASSERT_TRUE(capture);
        cv::Mat frame;
        double ms = 0;
        ASSERT_TRUE(capture->read(frame, ms));
        // The capture really turned it, so the comparison covered the turn.
        if (degrees == 90 || degrees == -90) {
            EXPECT_EQ(frame.size(), cv::Size(64, 96));
        }
    }
}

// A run that starts later sets the capture's position to the start frame's
// time; the direct reader lands on the same frame, with the same frames and
// times after it, in clips with and without B-frames.
TEST(FfmpegReader, SeeksToTheFrameTheCaptureSeeksTo) {
    TempDir dir;
    std::vector<std::string> clips;
    for (const char* fourcc : {"MJPG", "mp4v", "avc1"}) {
        const std::string path = dir.file(std::string("seek-") + fourcc + ".avi");
        if (fixture::writeMovingClip(path, fourcc, 40, 25, {160, 120})) clips.push_back(path);
    }
    const fixture::EncodedClip encoded[] = {
        {"libx264", "yuv420p", {160, 120}, 2},
        {"mpeg4", "yuv420p", {160, 120}, 2},
    };
    for (const auto& e : encoded) {
        for (const char* extension : {".mp4", ".avi", ".mkv"}) {
            const std::string path = dir.file(std::string("seek-") + e.encoder + extension);
            if (fixture::writeEncodedClip(path, e, 40, 25)) clips.push_back(path);
        }
    }
    ASSERT_FALSE(clips.empty());
    // Frame times at 25 fps are 40 ms apart: on a frame, between two, the
    // second, past a key frame (every 12), the last, and past the end.
    for (const std::string& path : clips) {
        for (const double ms : {40.0, 59.9, 80.0, 500.0, 520.0, 1000.0, 1560.0, 1999.0, 5000.0})
            expectSameFrames(path, false, path + " from " + std::to_string(ms) + " ms", ms);
    }
}

// A damaged clip ends where the capture ends it, with the same frames; a file
// that is no video, an empty one and a missing one open for neither.
TEST(FfmpegReader, DamagedAndForeignFilesEndAsTheCaptureEndsThem) {
    TempDir dir;
    const std::string whole = dir.file("whole.avi");
    ASSERT_TRUE(fixture::writeMovingClip(whole, "MJPG", kFrames, 25, {160, 120}));
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 4000u);

    const std::string truncated = dir.file("truncated.avi");
    ASSERT_TRUE(fixtures::writeBytes(truncated, bytes.substr(0, bytes.size() * 3 / 5)));
    expectSameFrames(truncated, true, "truncated");

    std::string scribbled = bytes;
    for (size_t i = bytes.size() / 3; i < bytes.size() / 2; i += 7) scribbled[i] = char(i * 31);
    const std::string damaged = dir.file("damaged.avi");
    ASSERT_TRUE(fixtures::writeBytes(damaged, scribbled));
    {
        CaptureReader capture;
        FfmpegReader direct;
        const bool opens = capture.open(damaged);
        EXPECT_EQ(direct.open(damaged), opens);
        if (opens) expectSameFrames(damaged, true, "damaged");
    }

    const std::string text = dir.file("notes.avi"), empty = dir.file("empty.mp4");
    ASSERT_TRUE(fixtures::writeBytes(text, "not a video at all\n"));
    ASSERT_TRUE(fixtures::writeBytes(empty, ""));
    for (const std::string& path : {text, empty, dir.file("missing.avi"), dir.root()}) {
        FfmpegReader direct;
        EXPECT_EQ(direct.open(path), sourceOpens(path)) << path;
        EXPECT_FALSE(direct.open(path)) << path;
    }
}

// A source is the file its path names, whatever the name holds: FFmpeg reads
// "name:" at the start of a path as a protocol, which would open another file
// (concat:, subfile:), read standard input (pipe:) or go to the network.
TEST(FfmpegReader, ANameLikeAProtocolIsStillTheFileItNames) {
    TempDir dir;
    ASSERT_TRUE(fixture::writeMovingClip(dir.file("clip.avi"), "MJPG", 3, 25, {64, 48}));
    struct Case {
        const char* name;
        int frames;  // of the file of that name; 0: no such file
    };
    const Case cases[] = {
        {"concat:clip.avi", 7},  // concat: alone would open clip.avi's 3 frames
        {"file:clip.avi", 5},
        {"pipe:0", 0},
        {"http://127.0.0.1:9/clip.avi", 0},
    };
    for (const Case& c : cases) {
        if (c.frames) {
            ASSERT_TRUE(fixture::writeMovingClip(dir.file(c.name), "MJPG", c.frames, 25, {64, 48}));
        }
    }

    // Relative names, as typed on a command line in the clips' folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.root());
    for (const Case& c : cases) {
        CaptureReader capture;
        FfmpegReader direct;
        const bool captureOpens = capture.open(c.name), directOpens = direct.open(c.name);
        EXPECT_EQ(captureOpens, c.frames > 0) << c.name;
        EXPECT_EQ(directOpens, c.frames > 0) << c.name;
        for (FrameReader* reader :
             {static_cast<FrameReader*>(&capture), static_cast<FrameReader*>(&direct)}) {
            if (!c.frames) continue;
            cv::Mat frame;
            double ms = 0;
            int read = 0;
            while (reader->read(frame, ms)) ++read;
            EXPECT_EQ(read, c.frames) << c.name;
        }
    }
    std::filesystem::current_path(before);
}

// Reads path with the capture and, rows-only from the second frame on, with
// the direct reader, and compares the rows asked for (every row of the first
// two frames) on every frame. Returns whether rows-only conversion was taken.
bool expectRowsOnlyExact(const std::string& path, const std::string& what) {
    CaptureReader capture;
    FfmpegReader direct;
    EXPECT_TRUE(capture.open(path) && direct.open(path)) << what;
    capture.seek(0);
    direct.rewind();
    cv::Mat expected, got;
    double ms = 0;
    int frame = 0;
    std::vector<bool> rows;
    while (capture.read(expected, ms)) {
        EXPECT_TRUE(direct.read(got, ms)) << what;
        if (got.size() != expected.size()) {
            ADD_FAILURE() << what << ", frame " << frame + 1 << ": another size";
            return false;
        }
        if (++frame == 2) {
            // Row pairs as a 720 -> 64 resize takes them, and a run at the bottom.
            rows.assign(expected.rows, false);
            for (int r = 0; r < expected.rows; ++r)
                rows[r] = r % 11 == 3 || r % 11 == 4 || r > expected.rows - 10;
            direct.convertOnlyRows(rows);
        }
        for (int r = 0; r < expected.rows; ++r) {
            if (frame > 2 && !rows[r]) continue;
            if (cv::norm(got.row(r), expected.row(r), cv::NORM_INF) != 0) {
                ADD_FAILURE() << what << ", frame " << frame << ", row " << r;
                return false;
            }
        }
    }
    EXPECT_FALSE(direct.read(got, ms)) << what;
    return direct.convertingRowsOnly();
}

// Rows-only conversion: the rows asked for are the capture's rows exactly, on
// every frame of every written clip (all planar 4:2:0 of even coded height).
TEST(FfmpegReader, RowsOnlyConversionGivesTheRowsAskedForExactly) {
    TempDir dir;
    for (const ClipCase& c : kClips) {
        // And a width of whole 32-pixel blocks, whose rows go straight into the frame.
        for (const cv::Size size : {kSizes[0], kSizes[1], cv::Size(640, 360)}) {
            const std::string path = dir.file(clipName(c, size));
            if (!fixture::writeMovingClip(path, c.fourcc, kFrames, 25, size)) continue;
            EXPECT_TRUE(expectRowsOnlyExact(path, clipName(c, size))) << clipName(c, size);
        }
    }
}

// Clips from FFmpeg's own encoders: odd sizes (an odd coded height takes
// another path in swscale, so rows-only conversion must refuse it), 4:2:2
// and 4:4:4, and B-frames, whose frames come out of order with times the
// read loop must report as the capture does.
TEST(FfmpegReader, ReadsClipsOfFfmpegsEncodersAsTheCaptureDoes) {
    struct Case {
        fixture::EncodedClip clip;
        const char* extension;
        bool rowsOnly;
    };
    const Case cases[] = {
        {{"mjpeg", "yuvj420p", {641, 361}, 0}, "avi", false},
        {{"mjpeg", "yuvj422p", {640, 360}, 0}, "avi", false},
        {{"mpeg4", "yuv420p", {642, 362}, 2}, "avi", true},
        {{"mpeg4", "yuv420p", {642, 362}, 2}, "mp4", true},
        {{"msmpeg4", "yuv420p", {320, 240}, 0}, "avi", true},
        {{"libx264", "yuv420p", {642, 360}, 2}, "mp4", true},
        {{"libx264", "yuv444p", {320, 240}, 2}, "mkv", false},
        {{"ffv1", "yuv420p", {641, 361}, 0}, "mkv", false},
        {{"rawvideo", "yuv420p", {641, 361}, 0}, "avi", false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string name = std::string(c.clip.encoder) + "-" + c.clip.pixelFormat + "-" +
                                 std::to_string(c.clip.size.width) + "x" +
                                 std::to_string(c.clip.size.height) + "." + c.extension;
        const std::string path = dir.file(name);
        if (!fixture::writeEncodedClip(path, c.clip, kFrames, 25)) {
            std::printf("[  NOTE    ] this FFmpeg cannot encode %s\n", name.c_str());
            continue;
        }
        for (const bool rewound : {true, false})
            expectSameFrames(path, rewound, name + (rewound ? " rewound" : " as opened"));
        EXPECT_EQ(expectRowsOnlyExact(path, name), c.rowsOnly) << name;
    }
}

}  // namespace

namespace {

struct ReadFrame {
    cv::Mat image;
    double ms;
};

// Every frame of path and its time; with skipping, from the third frame on
// every frame that wanted says nobody looks at may be left out.
std::vector<ReadFrame> readAll(const std::string& path, bool skipping,
                               const std::function<bool(uint64_t)>& wanted, FfmpegReader& reader) {
    std::vector<ReadFrame> frames;
    EXPECT_TRUE(reader.open(path)) << path;
    reader.rewind();
    cv::Mat frame;
    double ms = 0;
    while (reader.read(frame, ms)) {
        frames.push_back({frame.clone(), ms});
        if (skipping && frames.size() == 2) reader.skipUnwanted(wanted);
    }
    return frames;
}

}  // namespace

// Frames left undecoded because nobody looks at them: every frame looked at
// is the whole decode's, every frame keeps its place and time, and packets
// were really left out where the codec marks frames nothing refers to
// (x264's B-frames of a pyramid, MPEG-4's B-VOPs). A clip whose frames are
// not on a grid of its rate's ticks is decoded whole.
TEST(FfmpegReader, FramesNobodyLooksAtAreLeftOutAndTheOthersStayTheSame) {
    TempDir dir;
    struct Case {
        const char* name;
        fixture::EncodedClip clip;
        bool skips;
        FrameSkipping state;
    };
    const Case cases[] = {
        {"b3.mp4", {"libx264", "yuv420p", {160, 120}, 3}, true, FrameSkipping::Skipping},
        {"b3.mkv", {"libx264", "yuv420p", {160, 120}, 3}, true, FrameSkipping::Skipping},
        {"b0.mp4", {"libx264", "yuv420p", {160, 120}, 0}, false, FrameSkipping::Skipping},
        {"mpeg4-b2.mp4", {"mpeg4", "yuv420p", {160, 120}, 2}, true, FrameSkipping::Skipping},
    };
    // Every fourth frame looked at, as at a quarter of the rate.
    const auto wanted = [](uint64_t k) { return k % 4 == 1; };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        if (!fixture::writeNumberedEncodedClip(path, c.clip, 60, 25)) {
            std::printf("[  NOTE    ] FFmpeg here cannot write %s\n", c.name);
            continue;
        }
        FfmpegReader whole, skipping;
        const std::vector<ReadFrame> all = readAll(path, false, wanted, whole);
        const std::vector<ReadFrame> some = readAll(path, true, wanted, skipping);
        ASSERT_EQ(some.size(), all.size()) << c.name;
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(some[i].ms, all[i].ms) << c.name << ", frame " << i + 1;
            ASSERT_EQ(some[i].image.size(), all[i].image.size()) << c.name << ", frame " << i + 1;
            if (i < 2 || wanted(i - 2)) {
                EXPECT_EQ(cv::norm(some[i].image, all[i].image, cv::NORM_INF), 0)
                    << c.name << ", frame " << i + 1;
            }
        }
        EXPECT_EQ(skipping.skipping(), c.state) << c.name;
        EXPECT_EQ(skipping.skippedPackets() > 0, c.skips) << c.name;
        EXPECT_EQ(whole.skippedPackets(), 0u) << c.name;
    }

    // Times in milliseconds: 40 ms a frame is no whole number of Matroska's
    // ticks at 30 frames a second; with a gap, no grid holds at 25.
    struct Timed {
        const char* name;
        std::vector<int64_t> times;
        int fps;
        std::vector<FrameSkipping> states;
    };
    std::vector<int64_t> even30, gap25;
    for (int i = 0; i < 40; ++i) even30.push_back(i * 1000 / 30);
    for (int i = 0; i < 40; ++i) gap25.push_back((i + (i >= 20 ? 3 : 0)) * 40);
    const Timed timed[] = {
        {"even30.mkv", even30, 30, {FrameSkipping::Times}},
        {"gap25.mkv", gap25, 25, {FrameSkipping::FellBack, FrameSkipping::Stopped}},
    };
    for (const Timed& t : timed) {
        const std::string path = dir.file(t.name);
        ASSERT_TRUE(
            fixture::writeTimedClip(path, {"libx264", "yuv420p", {160, 120}, 3}, t.times, t.fps))
            << t.name;
        FfmpegReader whole, skipping;
        const std::vector<ReadFrame> all = readAll(path, false, wanted, whole);
        const std::vector<ReadFrame> some = readAll(path, true, wanted, skipping);
        ASSERT_EQ(some.size(), all.size()) << t.name;
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(some[i].ms, all[i].ms) << t.name << ", frame " << i + 1;
            if (i < 2 || wanted(i - 2)) {
                EXPECT_EQ(cv::norm(some[i].image, all[i].image, cv::NORM_INF), 0)
                    << t.name << ", frame " << i + 1;
            }
        }
        EXPECT_NE(std::find(t.states.begin(), t.states.end(), skipping.skipping()), t.states.end())
            << t.name << ": " << int(skipping.skipping());
    }
}
