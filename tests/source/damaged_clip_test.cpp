// Damaged clips decode to the same frames whatever the threads' timing and
// number, with either decoder.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "source/capture/capture_reader.h"
#include "source/ffmpeg_reader.h"
#include "source/shown_capture.h"
#include "tests/source/source_fixtures.h"
#include "tests/support/encoded_clip.h"

namespace {

using fixtures::TempDir;

struct Frames {
    std::vector<cv::Mat> pictures;
    std::vector<double> times;
};

// Every frame reader gives from where it stands.
Frames readAll(SourceReader& reader) {
    Frames all;
    cv::Mat frame;
    double ms = 0;
    while (reader.read(frame, ms)) {
        all.pictures.push_back(frame.clone());
        all.times.push_back(ms);
    }
    return all;
}

void expectSame(const Frames& got, const Frames& expected, const std::string& what) {
    ASSERT_EQ(got.pictures.size(), expected.pictures.size()) << what;
    for (size_t i = 0; i < got.pictures.size(); ++i) {
        ASSERT_EQ(got.pictures[i].size(), expected.pictures[i].size()) << what << ", frame " << i;
        ASSERT_EQ(cv::norm(got.pictures[i], expected.pictures[i], cv::NORM_INF), 0)
            << what << ", frame " << i;
        EXPECT_EQ(got.times[i], expected.times[i]) << what << ", frame " << i;
    }
}

struct DamageCase {
    fixture::EncodedClip clip;
    const char* extension;
    size_t stride;  // every stride-th byte of the middle half overwritten
};

// Damages each decoder conceals, with and without B-frames: a B-frame shown
// before a damaged frame it refers to is decoded after it.
const DamageCase kDamages[] = {
    {{"libx264", "yuv420p", {160, 120}, 0}, "mp4", 97},
    {{"libx264", "yuv420p", {160, 120}, 2}, "mp4", 97},
    {{"libx264", "yuv420p", {160, 120}, 3}, "mkv", 89},
    {{"mpeg4", "yuv420p", {160, 120}, 2}, "avi", 97},
};

std::string nameOf(const DamageCase& c) {
    return std::string(c.clip.encoder) + " b" + std::to_string(c.clip.bFrames) + " every " +
           std::to_string(c.stride) + "." + c.extension;
}

// Writes each case's clip, undamaged, into dir and hands it to check with its
// name; the number of clips written (0: no encoder for any case here).
template <typename Check>
int forEachClip(TempDir& dir, Check check) {
    int written = 0;
    for (const DamageCase& c : kDamages) {
        const std::string path = dir.file("damaged." + std::string(c.extension));
        if (!fixture::writeEncodedClip(path, c.clip, 40, 25)) continue;
        ++written;
        check(c, nameOf(c), path);
    }
    return written;
}

// Frame threads conceal damage with whatever the other threads have decoded
// by then, and so differently with 2 threads than with 8 and from run to run.
// The reader must give the same frames on any number of threads (what it
// takes on this machine among them), in every run, read from the start or
// set to it as a run sets it: the frames before the damage from its frame
// threads, the rest from slice threads.
TEST(DamagedClip, TheDirectReaderGivesTheSameFramesOnAnyThreads) {
    TempDir dir;
    const int written =
        forEachClip(dir, [](const DamageCase& c, const std::string& name, const std::string& path) {
            FfmpegReader clean;
            ASSERT_TRUE(clean.open(path, 1)) << name;
            const Frames undamaged = readAll(clean);
            // An undamaged clip keeps the fast frame threads to its end.
            FfmpegReader fast;
            ASSERT_TRUE(fast.open(path, 2)) << name;
            expectSame(readAll(fast), undamaged, name + ", undamaged");
            EXPECT_FALSE(fast.metDamage()) << name;
            ASSERT_TRUE(fixture::damageMiddle(path, c.stride));
            FfmpegReader two;
            ASSERT_TRUE(two.open(path, 2)) << name;
            const Frames expected = readAll(two);
            // Else the clip would hold no damage for the test to find.
            bool damaged = expected.pictures.size() != undamaged.pictures.size();
            for (size_t i = 0; !damaged && i < expected.pictures.size(); ++i)
                damaged = cv::norm(expected.pictures[i], undamaged.pictures[i], cv::NORM_INF) != 0;
            EXPECT_TRUE(damaged) << name;
            for (const int threads : {0, 3, 8}) {
                for (int run = 0; run < 3; ++run) {
                    const std::string what = name + ", " + std::to_string(threads) +
                                             " threads, run " + std::to_string(run);
                    FfmpegReader reader;
                    ASSERT_TRUE(reader.open(path, threads)) << what;
                    if (run == 1) reader.rewind();
                    expectSame(readAll(reader), expected, what);
                    EXPECT_TRUE(reader.metDamage()) << what;
                }
            }
        });
    if (written == 0) GTEST_SKIP() << "no libx264 or mpeg4 encoder here";
}

// OpenCV's capture conceals on frame threads of its own, which nothing can
// set; the capture as the core shows it gives the direct reader's frames from
// the damage on, so both decoders give the same frames on every run.
TEST(DamagedClip, TheCaptureAsShownGivesTheDirectReadersFrames) {
    TempDir dir;
    const int written =
        forEachClip(dir, [](const DamageCase& c, const std::string& name, const std::string& path) {
            ASSERT_TRUE(fixture::damageMiddle(path, c.stride));
            FfmpegReader direct;
            ASSERT_TRUE(direct.open(path)) << name;
            const Frames expected = readAll(direct);
            for (int run = 0; run < 3; ++run) {
                auto capture = std::make_unique<CaptureReader>();
                ASSERT_TRUE(capture->open(path)) << name;
                const std::unique_ptr<SourceReader> shown = shownCapture(std::move(capture), path);
                if (run == 1) shown->seek(0);
                expectSame(readAll(*shown), expected, name + ", run " + std::to_string(run));
            }
        });
    if (written == 0) GTEST_SKIP() << "no libx264 or mpeg4 encoder here";
}

// One number for every pixel and time of a reading, in order.
uint64_t digestOf(const Frames& frames) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    auto mix = [&h](const void* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            h ^= static_cast<const uint8_t*>(data)[i];
            h *= 1099511628211ull;
        }
    };
    for (size_t i = 0; i < frames.pictures.size(); ++i) {
        const cv::Mat& picture = frames.pictures[i];
        for (int y = 0; y < picture.rows; ++y)
            mix(picture.ptr(y), picture.cols * picture.elemSize());
        mix(&frames.times[i], sizeof(double));
    }
    return h;
}

// A burst of noise inside one frame's bytes, which the decoder reads to a
// valid end of its slice long before the slice's real end: the decoder
// conceals the rest of the frame and logs no error, and frames that refer to
// it follow. Each decoder read many times at once, as many runs of one
// command on a loaded machine would, with thread counts of their own (what
// this machine gives among them) and from the start or set to it: one
// reading each, the same for both.
TEST(DamagedClip, ABurstGivesTheSameFramesInManyRunsAtOnce) {
    TempDir dir;
    const std::string path = dir.file("burst.mp4");
    if (!fixture::writeEncodedClip(path, {"libx264", "yuv420p", {160, 120}, 2}, 100, 25))
        GTEST_SKIP() << "no libx264 encoder here";
    ASSERT_TRUE(fixture::damageBurst(path, 0.65, 256, 2));

    constexpr int kRuns = 16;
    constexpr int kAtOnce = 4;
    const int threadCounts[] = {0, 2, 3, 8};
    std::vector<uint64_t> direct(kRuns), captured(kRuns);
    std::vector<int> frameCounts(kRuns), capturedCounts(kRuns);
    std::vector<char> sawDamage(kRuns);
    std::atomic<int> nextRun{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < kAtOnce; ++w) {
        workers.emplace_back([&] {
            for (int run; (run = nextRun.fetch_add(1)) < kRuns;) {
                FfmpegReader reader;
                if (reader.open(path, threadCounts[run % 4])) {
                    if (run % 2 == 1) reader.rewind();
                    const Frames frames = readAll(reader);
                    direct[size_t(run)] = digestOf(frames);
                    frameCounts[size_t(run)] = int(frames.pictures.size());
                    sawDamage[size_t(run)] = reader.metDamage();
                }
                auto capture = std::make_unique<CaptureReader>();
                if (capture->open(path)) {
                    const std::unique_ptr<SourceReader> shown =
                        shownCapture(std::move(capture), path);
                    if (run % 2 == 1) shown->seek(0);
                    const Frames frames = readAll(*shown);
                    captured[size_t(run)] = digestOf(frames);
                    capturedCounts[size_t(run)] = int(frames.pictures.size());
                }
            }
        });
    }
    for (std::thread& worker : workers) worker.join();

    int differing = 0, capturedDiffering = 0;
    for (int run = 0; run < kRuns; ++run) {
        const std::string what = "run " + std::to_string(run) + " on " +
                                 std::to_string(threadCounts[run % 4]) + " threads";
        EXPECT_GT(frameCounts[size_t(run)], 90) << what;
        EXPECT_TRUE(sawDamage[size_t(run)]) << what;
        if (direct[size_t(run)] != direct[0]) ++differing;
        if (captured[size_t(run)] != direct[0]) ++capturedDiffering;
        EXPECT_EQ(capturedCounts[size_t(run)], frameCounts[0]) << what;
    }
    EXPECT_EQ(differing, 0) << "of " << kRuns << " readings by the direct reader";
    EXPECT_EQ(capturedDiffering, 0) << "of " << kRuns << " readings by the capture";
}

}  // namespace
