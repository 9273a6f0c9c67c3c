// A range's start is the frame on screen at the start time, as ffmpeg's -ss
// gives it, also where the frames are not evenly spaced; evenly spaced clips
// start where they always did.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "source/capture/capture_reader.h"
#include "source/ffmpeg_reader.h"
#include "source/probe.h"
#include "source/shown_capture.h"
#include "source/started_source.h"
#include "tests/source/source_fixtures.h"
#include "tests/support/cpu_hold.h"
#include "tests/support/encoded_clip.h"
#include "tests/support/traced_run.h"

namespace {

using fixtures::TempDir;

// 68 frames over 29.6 s: eight held for 3.5 s each, then 60 at 85 ms, as a
// screen recording of a still picture that starts to move. The rate an MP4
// reports (2.3) is their average, which times none of them; a Matroska file
// reports the 25 its header gives, which times only the moving part.
std::vector<int64_t> unevenTimes() {
    std::vector<int64_t> times;
    for (int i = 0; i < 8; ++i) times.push_back(i * 3500);
    for (int i = 1; i <= 60; ++i) times.push_back(24500 + i * 85);
    return times;
}

// The number (from 1) of the frame on screen at ms; the first before any.
int shownAt(const std::vector<int64_t>& times, double ms) {
    int shown = 1;
    for (size_t i = 0; i < times.size(); ++i)
        if (double(times[i]) <= ms + 1e-3) shown = int(i) + 1;
    return shown;
}

// The direct reader on two threads: the frames are the same on any number,
// and every seek flushes each one.
std::unique_ptr<SourceReader> openDecoder(const std::string& path, bool capture) {
    if (!capture) {
        auto direct = std::make_unique<FfmpegReader>();
        return direct->open(path, 2) ? std::move(direct) : nullptr;
    }
    auto opened = std::make_unique<CaptureReader>();
    if (!opened->open(path)) return nullptr;
    return shownCapture(std::move(opened), path);
}

bool samePixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

class UnevenStart : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        path = dir.file(std::string("uneven.") + GetParam());
        ASSERT_TRUE(
            fixture::writeTimedClip(path, {"mpeg4", "yuv420p", {160, 120}, 0}, written, 25));
        probe = readSource(path);
        ASSERT_TRUE(probe);
        // The frames as read from the start, with their times.
        const std::unique_ptr<SourceReader> whole = openDecoder(path, false);
        ASSERT_TRUE(whole);
        cv::Mat frame;
        double ms = 0;
        while (whole->read(frame, ms)) {
            all.push_back(frame.clone());
            times.push_back(int64_t(ms));
        }
        ASSERT_EQ(times, written);
    }
    TempDir dir;
    std::string path;
    const std::vector<int64_t> written = unevenTimes();
    std::vector<int64_t> times;
    std::vector<cv::Mat> all;
    std::optional<SourceProbe> probe;
};

// Set to a start, either decoder gives the frame on screen then and every
// frame after it, in order, with its own time: in the held part, the moving
// part, before the first frame's end and between two frames far apart. The
// frame numbered by the start at the average rate lies seconds away.
TEST_P(UnevenStart, EitherDecoderStartsOnTheFrameOnScreen) {
    const fixture::CpuHold held(2);  // the capture's own reader beside it
    for (const double ms : {1000.0, 3917.0, 4788.0, 21000.0, 24000.0, 24600.0, 27300.0, 28000.0}) {
        for (const bool capture : {false, true}) {
            // The capture reads from the clip's start to find each: three
            // starts show it (held, just after, well into the motion).
            if (capture && ms != 3917.0 && ms != 24600.0 && ms != 28000.0) continue;
            const std::string what =
                std::to_string(ms) + " ms, " + (capture ? "capture" : "direct");
            std::unique_ptr<SourceReader> decoder = openDecoder(path, capture);
            ASSERT_TRUE(decoder) << what;
            StartedSource started(std::move(decoder), ms);
            EXPECT_TRUE(started.soughtByTime()) << what;
            const int first = shownAt(times, ms);
            cv::Mat frame;
            double frameMs = 0;
            for (int number = first; number <= first + 2 && number <= int(all.size()); ++number) {
                ASSERT_TRUE(started.read(frame, frameMs)) << what << ", frame " << number;
                EXPECT_EQ(frameMs, double(times[size_t(number - 1)])) << what;
                EXPECT_TRUE(samePixels(frame, all[size_t(number - 1)]))
                    << what << ", frame " << number;
            }
        }
    }
}

// A whole run from a range's start: every frame written is the one on screen
// at its moment, the start's plus a step of the output rate each, with either
// decoder; a start past the held frames' numbers no longer runs off the end.
TEST_P(UnevenStart, ARunFromAStartWritesTheFramesOnScreen) {
    const fixture::CpuHold held(2);  // the run's decoder
    struct Case {
        double start, end;  // seconds, settled to frames at the reported rate
    };
    const Case cases[] = {{0, 2}, {4, 6}, {5, 15}, {24.5, 27}};
    const double rate = probe->rate;
    const double outputRate = 10;
    for (const Case& c : cases) {
        const auto startFrame = static_cast<uint32_t>(std::trunc(c.start * rate));
        const auto endFrame = static_cast<uint32_t>(std::trunc(c.end * rate));
        const double startMs = startFrame * 1000.0 / rate;
        const auto count = uint32_t(std::trunc(endFrame / rate * outputRate)) -
                           uint32_t(std::trunc(outputRate * (startFrame / rate)));
        std::vector<int> expected;
        for (uint32_t k = 0; k < count; ++k)
            expected.push_back(shownAt(times, startMs + k * 1000.0 / outputRate));
        for (const SourceDecoder decoder : {SourceDecoder::Direct, SourceDecoder::Capture}) {
            SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end) + " s, " +
                         (decoder == SourceDecoder::Direct ? "direct" : "capture"));
            fixture::TracedRun run{path, dir.file("out.bin"), rate, outputRate, decoder};
            run.startFrame = startFrame;
            run.endFrame = endFrame;
            EXPECT_EQ(fixture::traceRun(run), expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, UnevenStart, ::testing::Values("mp4", "mkv"),
                         [](const auto& info) { return std::string(info.param); });

// Evenly spaced clips, set to any time at all (between frames, on them, past
// the end): the frames the capture's own seek gives, byte for byte, as
// before.
TEST(EvenStart, EvenlySpacedClipsStartWhereTheSeekPuts) {
    TempDir dir;
    struct Clip {
        std::string name;
        bool made;
    };
    const Clip clips[] = {
        {"even.avi", fixture::writeNumberedClip(dir.file("even.avi"), 40, 25)},
        {"even.mp4", fixture::writeEncodedClip(dir.file("even.mp4"),
                                               {"mpeg4", "yuv420p", {96, 64}, 2}, 40, 30)},
    };
    for (const Clip& clip : clips) {
        ASSERT_TRUE(clip.made) << clip.name;
        const std::string path = dir.file(clip.name);
        for (double ms = 0; ms < 1800; ms += 31) {
            const std::string what = clip.name + " at " + std::to_string(ms) + " ms";
            FfmpegReader seeking;
            ASSERT_TRUE(seeking.open(path, 2)) << what;
            seeking.seek(ms);
            auto reader = std::make_unique<FfmpegReader>();
            ASSERT_TRUE(reader->open(path, 2)) << what;
            StartedSource started(std::move(reader), ms);
            EXPECT_FALSE(started.soughtByTime()) << what;
            for (int i = 0; i < 3; ++i) {
                cv::Mat want, got;
                double wantMs = 0, gotMs = 0;
                const bool more = seeking.read(want, wantMs);
                ASSERT_EQ(started.read(got, gotMs), more) << what << ", read " << i;
                if (!more) break;
                EXPECT_EQ(gotMs, wantMs) << what << ", read " << i;
                EXPECT_TRUE(samePixels(got, want)) << what << ", read " << i;
            }
        }
    }
}

}  // namespace
