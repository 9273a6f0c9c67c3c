#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <random>
#include <thread>

#include "core/fill_job.h"
#include "core/frame_timing.h"
#include "core/pipeline.h"
#include "core/platform/ticks.h"
#include "core/run_reporting.h"
#include "encode/frame_encoder.h"
#include "tests/support/problem_print.h"
#include "encode/frame_packer.h"
#include "encode/modulo_rule.h"
#include "encode/output_writer.h"
#include "imaging/binarise.h"
#include "imaging/frame_geometry.h"
#include "imaging/tone.h"
#include "tests/support/clip_fixture.h"
#include "tests/support/encoded_clip.h"
#include "tests/support/gif_fixture.h"
#include "types/output_fit.h"

namespace {

using fixture::kTraceHeight;
using fixture::kTraceWidth;

// Counts what a run tells its observer; can be slowed to stretch the encode stage.
class CountingObserver : public RunObserver {
public:
    void frameHandled(const RunProgress&, bool panesChanged) override {
        if (!panesChanged) return;
        ++repaints;
        if (repaintDelayMs) sleepMs(repaintDelayMs);
    }
    void runEnded() override { ++stops; }
    void runFailed(RunFailure f) override {
        std::lock_guard lock(mutex);
        failures.push_back(f);
    }
    std::vector<RunFailure> failureList() {
        std::lock_guard lock(mutex);
        return failures;
    }

    std::atomic<int> repaints{0}, stops{0};
    uint32_t repaintDelayMs = 0;
    std::mutex mutex;
    std::vector<RunFailure> failures;
};

// A threshold that takes its time, to stretch the process stage.
std::atomic<uint32_t> gSlowMs{0};
// The threshold, taking its time over every frame.
const Algorithm kSlowThreshold = [] {
    Algorithm slow = algorithmOf(BinariseAlgorithm::Threshold);
    slow.name = "slow-threshold";
    slow.step = [](const cv::Mat& gray, cv::Mat& output, const StepInput& in) {
        sleepMs(gSlowMs);
        algorithmOf(BinariseAlgorithm::Threshold).step(gray, output, in);
    };
    return slow;
}();
const Algorithm* const slowThreshold = &kSlowThreshold;

constexpr RunTiming kQuick{0};

struct RunSetup {
    std::string source, output;
    double sourceRate = 25, outputRate = 25;
    double probedRate = 0;  // the clip's own rate, where the user set another
    RunMode mode = RunMode::ConvertNew;
    uint32_t startFrame = 0, endFrame = 0;
    const Algorithm* algorithm = &algorithmOf(BinariseAlgorithm::Threshold);
};

WindowSettings settingsFor(const RunSetup& s, RunObserver* window, PaneImages* panes) {
    WindowSettings w;
    w.sourcePath = s.source;
    w.outputPath = s.output;
    const auto dot = s.output.rfind('.');
    w.outputType = dot == std::string::npos ? "" : s.output.substr(dot + 1);
    w.probedRate = s.probedRate != 0 ? s.probedRate : s.sourceRate;
    w.sourceRate = s.sourceRate;
    w.outputRate = s.outputRate;
    w.startFrame = s.startFrame;
    w.endFrame = s.endFrame;
    w.params.outWidth = kTraceWidth;
    w.params.outHeight = kTraceHeight;
    w.algorithm = BinariseAlgorithm::Threshold;
    w.params.threshold = 128;
    w.observer = window;
    w.panes = panes;
    return w;
}

void prepare(ConvertJob& job, const RunSetup& s, RunObserver* window, PaneImages* panes = nullptr) {
    WindowSettings w = settingsFor(s, window, panes);
    job.stop = false;
    job.paused = false;
    job.mode = s.mode;
    fillJob(w, job);
    OutputParams p = job.params.load();
    p.algorithm = s.algorithm;
    job.params.store(p);
}

std::vector<int> runAndTrace(const RunSetup& s, RunTiming timing = kQuick) {
    ConvertJob job;
    CountingObserver window;
    prepare(job, s, &window);
    decodeThread(job, timing);
    EXPECT_EQ(job.mode, RunMode::Idle);
    EXPECT_FALSE(job.running);
    EXPECT_EQ(window.stops, 1);
    EXPECT_TRUE(window.failureList().empty());
    return fixture::traceRawFrames(fixture::readFile(s.output));
}

std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
}

class PipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixture::writeNumberedClip(clip, 12, 25));
        gSlowMs = 0;
    }
    fixture::TempDir dir;
    std::string clip = dir.file("clip.avi");
};

TEST_F(PipelineTest, EveryInputFrameReachesTheFileAtTheRateRatio) {
    struct Case {
        double sourceRate, outputRate;
        std::vector<int> inputs;  // the input frame behind each output frame
    };
    const std::vector<Case> cases = {
        {25, 25, range(1, 12)},
        {15, 30, {1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12}},
        {30, 15, {1, 2, 4, 6, 8, 10, 12}},
        {25, 10, {1, 2, 5, 7, 10, 12}},
    };
    for (const auto& c : cases) {
        RunSetup s{clip, dir.file("out.bin"), c.sourceRate, c.outputRate};
        EXPECT_EQ(runAndTrace(s), c.inputs) << c.sourceRate << " -> " << c.outputRate;
    }
}

TEST_F(PipelineTest, CountersAfterARunAddUp) {
    struct Case {
        double sourceRate, outputRate;
        uint32_t inputs, outputs, repeated, skipped;
    };
    const Case cases[] = {
        {25, 25, 12, 12, 0, 0},
        // 23 frames from 12 inputs: every input gives one, 11 give a second.
        {15, 30, 12, 23, 11, 0},
        // 6 of 12 inputs give a frame; the look-ahead after the last one also
        // announces a drop of the 13th, which never comes.
        {25, 10, 12, 6, 0, 7},
    };
    for (const auto& c : cases) {
        ConvertJob job;
        CountingObserver window;
        RunSetup s{clip, dir.file("count.bin"), c.sourceRate, c.outputRate};
        prepare(job, s, &window);
        decodeThread(job, kQuick);
        EXPECT_EQ(job.decodedCount, 12u) << c.outputRate;
        EXPECT_EQ(job.inputCount, c.inputs) << c.outputRate;
        EXPECT_EQ(job.outputCount, c.outputs) << c.outputRate;
        EXPECT_EQ(job.writtenCount, c.outputs) << c.outputRate;
        EXPECT_EQ(job.repeatedCount, c.repeated) << c.outputRate;
        EXPECT_EQ(job.skippedCount, c.skipped) << c.outputRate;
        EXPECT_EQ(fixture::readFile(s.output).size(), c.outputs * 256u) << c.outputRate;
    }
}

TEST_F(PipelineTest, SlowStagesAndTheRealWaitsLoseNothing) {
    const std::vector<int> all = range(1, 12);
    RunSetup s{clip, dir.file("slow.bin")};
    gSlowMs = 15;  // the process stage lags behind the encode stage
    s.algorithm = slowThreshold;
    EXPECT_EQ(runAndTrace(s), all);
    gSlowMs = 0;

    // The encode stage lags: every handled frame waits for a slow repaint.
    ConvertJob job;
    CountingObserver window;
    window.repaintDelayMs = 15;
    PaneImages panes;
    panes.input = cv::Mat(240, 380, CV_8UC3);
    panes.output = cv::Mat(240, 380, CV_8UC1);
    RunSetup t{clip, dir.file("slow2.bin"), 15, 30};
    prepare(job, t, &window, &panes);
    decodeThread(job, RunTiming{});  // the window's own pause before the first frame
    EXPECT_EQ(fixture::traceRawFrames(fixture::readFile(t.output)),
              (std::vector<int>{1, 2, 2, 3, 3, 4,  4,  5,  5,  6,  6, 7,
                                7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12}));
    EXPECT_GT(window.repaints, 0);
}

TEST_F(PipelineTest, LastLookAheadThatSkipsStillWritesTheLastFrame) {
    // At 30 -> 15 the look-ahead after frame 12 announces a skip for frame 13,
    // which never comes; frame 12's output must still be written.
    ASSERT_TRUE(fixture::writeNumberedClip(clip, 12, 30));
    RunSetup s{clip, dir.file("skip.bin"), 30, 15};
    EXPECT_EQ(runAndTrace(s), (std::vector<int>{1, 2, 4, 6, 8, 10, 12}));
}

TEST_F(PipelineTest, OneFrameClipAndStillPictures) {
    const std::string one = dir.file("one.avi");
    ASSERT_TRUE(fixture::writeNumberedClip(one, 1, 25));
    EXPECT_EQ(runAndTrace({one, dir.file("one.bin")}), std::vector<int>{1});

    for (const char* ext : {".png", ".jpg", ".bmp"}) {
        const std::string still = dir.file(std::string("still") + ext);
        ASSERT_TRUE(cv::imwrite(still, fixture::numberedFrame(5, {160, 120})));
        EXPECT_EQ(runAndTrace({still, dir.file("still.bin")}), std::vector<int>{5}) << ext;
    }
}

TEST_F(PipelineTest, TimeRangeConvertsOnlyItsFrames) {
    RunSetup s{clip, dir.file("range.bin")};
    s.startFrame = 3;
    s.endFrame = 7;
    EXPECT_EQ(runAndTrace(s), range(4, 7));
}

// A range yields exactly endOut - startOut frames (at least one) at every pair of
// rates, and they are the first frames the same run without an end writes.
TEST_F(PipelineTest, RangeEndsAtExactlyItsFramesAtEveryRate) {
    ASSERT_TRUE(fixture::writeNumberedClip(clip, 30, 25));
    struct Rates {
        double source, output;
    };
    const Rates rates[] = {{10, 13},  {10, 15}, {10, 20},    {10, 30}, {10, 31},
                           {10, 600}, {15, 30}, {29.97, 60}, {25, 10}, {30, 15}};
    struct Range {
        uint32_t startFrame, endFrame;
    };
    // From the start, from a later frame, and one source frame (shorter than an
    // output frame where frames are dropped).
    const Range ranges[] = {{0, 20}, {7, 19}, {5, 6}};
    for (const auto& r : rates) {
        for (const auto& g : ranges) {
            RunSetup open{clip, dir.file("open.bin"), r.source, r.output, 25};
            open.startFrame = g.startFrame;
            const std::vector<int> whole = runAndTrace(open);

            RunSetup s = open;
            s.output = dir.file("range.bin");
            s.endFrame = g.endFrame;
            const OutputRange out = outputRange(g.startFrame, g.endFrame, r.source, r.output);
            const size_t expected = std::max<size_t>(1, out.endOut - out.startOut);
            ASSERT_GE(whole.size(), expected);
            EXPECT_EQ(runAndTrace(s), std::vector<int>(whole.begin(), whole.begin() + expected))
                << r.source << " -> " << r.output << ", frames " << g.startFrame << ".."
                << g.endFrame;
        }
    }
}

TEST_F(PipelineTest, RangeEditedBehindTheRunEndsItAfterTheCurrentFrame) {
    ASSERT_TRUE(fixture::writeNumberedClip(clip, 30, 25));
    ConvertJob job;
    CountingObserver window;
    RunSetup s{clip, dir.file("edit.bin")};
    gSlowMs = 10;
    s.algorithm = slowThreshold;
    prepare(job, s, &window);
    std::thread run([&] { decodeThread(job, kQuick); });
    while (job.outputCount < 5) sleepMs(1);
    job.endOut = 2;  // what a refill with a shorter range writes
    job.rangeOpen = false;
    run.join();
    const auto frames = fixture::traceRawFrames(fixture::readFile(s.output));
    EXPECT_GE(frames.size(), 5u);
    EXPECT_LT(frames.size(), 30u);
    EXPECT_EQ(frames, range(1, static_cast<int>(frames.size())));
}

std::vector<int> repeated(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> v;
    for (auto [frame, times] : runs) v.insert(v.end(), times, frame);
    return v;
}

// Probes the source as the window does, so the run gets the reported rate.
RunSetup probedSetup(const std::string& source, const std::string& output, double outputRate) {
    cv::VideoCapture capture(source, cv::CAP_FFMPEG);
    RunSetup s{source, output};
    s.sourceRate = capture.get(cv::CAP_PROP_FPS);
    s.outputRate = outputRate;
    return s;
}

TEST_F(PipelineTest, UnevenFrameTimesFollowTheSourcesClock) {
    const std::string gif = dir.file("uneven.gif");
    // Shown for 0.1, 0.5, 1.0, 0.2 and 0.2 s.
    ASSERT_TRUE(fixture::writeNumberedGif(gif, {10, 50, 100, 20, 20}));
    struct Case {
        double outputRate;
        std::vector<int> inputs;
    };
    const Case cases[] = {
        {10, repeated({{1, 1}, {2, 5}, {3, 10}, {4, 2}, {5, 2}})},
        {30, repeated({{1, 3}, {2, 15}, {3, 30}, {4, 6}, {5, 6}})},
        {4, repeated({{1, 1}, {2, 2}, {3, 4}, {4, 1}})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runAndTrace(probedSetup(gif, dir.file("gif.bin"), c.outputRate)), c.inputs)
            << c.outputRate;
    }

    // A source rate set by the user runs the clock faster: twice the probed
    // rate shows every frame for half its time.
    RunSetup fast = probedSetup(gif, dir.file("fast.bin"), 10);
    fast.sourceRate *= 2;
    EXPECT_EQ(runAndTrace(fast), repeated({{1, 1}, {2, 2}, {3, 5}, {4, 1}, {5, 1}}));

    // A range holds at exactly its frames, the first of the open run.
    RunSetup ranged = probedSetup(gif, dir.file("range.bin"), 10);
    ranged.endFrame = 3;
    const OutputRange out = outputRange(0, 3, ranged.sourceRate, 10);
    const auto whole = repeated({{1, 1}, {2, 5}, {3, 10}, {4, 2}, {5, 2}});
    EXPECT_EQ(runAndTrace(ranged),
              std::vector<int>(whole.begin(), whole.begin() + (out.endOut - out.startOut)));
}

TEST_F(PipelineTest, EvenlySpacedGifCountsAsAClipOfTheSameFrames) {
    const std::string gif = dir.file("even.gif");
    ASSERT_TRUE(fixture::writeNumberedGif(gif, std::vector<int>(12, 10)));
    const std::string avi = dir.file("even.avi");
    ASSERT_TRUE(fixture::writeNumberedClip(avi, 12, 10));
    for (double rate : {10.0, 25.0, 4.0}) {
        RunSetup fromGif = probedSetup(gif, dir.file("gif.bin"), rate);
        RunSetup fromClip = probedSetup(avi, dir.file("avi.bin"), rate);
        ASSERT_EQ(fromGif.sourceRate, 10);
        EXPECT_EQ(runAndTrace(fromGif), runAndTrace(fromClip)) << rate;
    }
}

TEST_F(PipelineTest, FailuresBeforeTheRunAreReported) {
    const std::string garbage = dir.file("garbage.avi");
    {
        std::FILE* f = std::fopen(garbage.c_str(), "wb");
        std::fputs("this is not a video", f);
        std::fclose(f);
    }
    for (const std::string& source : {dir.file("missing.avi"), garbage}) {
        ConvertJob job;
        CountingObserver window;
        prepare(job, {source, dir.file("never.bin")}, &window);
        decodeThread(job, kQuick);
        EXPECT_EQ(job.mode, RunMode::Idle);
        EXPECT_FALSE(job.running);
        EXPECT_NE(job.failure, RunFailure::None) << source;
        EXPECT_EQ(window.failureList().size(), 1u);
        EXPECT_EQ(window.stops, 1) << "the window must be able to restore its controls";
        EXPECT_FALSE(std::filesystem::exists(dir.file("never.bin")));
    }
}

TEST_F(PipelineTest, OutputThatCannotBeOpenedStopsTheRun) {
    ConvertJob job;
    CountingObserver window;
    prepare(job, {clip, dir.file("no/such/folder/out.c")}, &window);
    decodeThread(job, kQuick);
    EXPECT_EQ(job.failure, RunFailure::OutputUnopenable);
    EXPECT_EQ(window.failureList(), std::vector<RunFailure>{RunFailure::OutputUnopenable});
    EXPECT_EQ(job.mode, RunMode::Idle);
    EXPECT_EQ(window.stops, 1);
    EXPECT_EQ(job.writtenCount, 0u);
}

// Whichever front end starts it, a run never writes over what it reads: an
// output that is the source, by name or through a link, stops the run
// before anything is written.
TEST_F(PipelineTest, AnOutputThatIsTheSourceStopsTheRun) {
    const std::string copy = dir.file("copy.bin");
    std::filesystem::copy_file(clip, copy);
    std::filesystem::create_symlink(copy, dir.file("alias.bin"));
    const std::vector<uint8_t> before = fixture::readFile(copy);
    for (const std::string& out : {copy, dir.file("alias.bin")}) {
        ConvertJob job;
        CountingObserver window;
        prepare(job, {copy, out}, &window);
        decodeThread(job, kQuick);
        EXPECT_EQ(job.failure, RunFailure::OutputUnopenable) << out;
        const std::optional<Problem> why = job.outputError.load();
        ASSERT_TRUE(why) << out;
        EXPECT_EQ(why->code, ProblemCode::ClashIsRead) << *why;
        EXPECT_EQ(why->otherRole, FileRole::Source) << *why;
        EXPECT_EQ(job.writtenCount, 0u) << out;
        EXPECT_EQ(fixture::readFile(copy), before) << out;
    }
}

TEST_F(PipelineTest, FullDiskIsAFailureNotASuccess) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ConvertJob job;
    CountingObserver window;
    RunSetup s{clip, "/dev/full"};
    prepare(job, s, &window);
    job.spec.update([](RunSpec& spec) { spec.outputType = "bin"; });
    decodeThread(job, kQuick);
    EXPECT_EQ(job.failure, RunFailure::OutputWriteFailed);
    EXPECT_EQ(window.failureList(), std::vector<RunFailure>{RunFailure::OutputWriteFailed});
    EXPECT_EQ(job.mode, RunMode::Idle);
    // The frame that did not reach the disk is not counted as written.
    EXPECT_EQ(job.writtenCount, 0u);
    EXPECT_GE(job.outputCount, 1u);
}

TEST_F(PipelineTest, StopMidRunStillClosesTheCArray) {
    ConvertJob job;
    CountingObserver window;
    const std::string out = dir.file("stopped.c");
    const std::string longClip = dir.file("long.avi");
    ASSERT_TRUE(fixture::writeNumberedClip(longClip, 200, 25));
    gSlowMs = 5;
    RunSetup s{longClip, out};
    s.algorithm = slowThreshold;
    prepare(job, s, &window);
    std::thread run([&] { decodeThread(job, kQuick); });
    while (job.writtenCount < 5) sleepMs(1);
    job.setFlag(job.stop, true);
    run.join();
    const auto bytes = fixture::readFile(out);
    const std::string text(bytes.begin(), bytes.end());
    ASSERT_GE(text.size(), 40u);
    EXPECT_EQ(text.substr(0, 36), "const unsigned char LCDData[] = {\r\n\t");
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n};");
    // Every handled frame is in the file, numbered in order.
    size_t blocks = 0, pos = 0;
    while ((pos = text.find("//frame ", pos)) != std::string::npos) {
        ++blocks;
        EXPECT_EQ(std::stoul(text.substr(pos + 8)), blocks);
        pos += 8;
    }
    EXPECT_EQ(blocks, job.writtenCount.load());
    EXPECT_LT(blocks, 200u);
    EXPECT_EQ(job.writtenCount, job.outputCount);
}

TEST_F(PipelineTest, StopEndsARunInTheMiddleOfTheRepeatsOfOneInput) {
    // At 0.01 fps in and 600 out, the first input alone repeats 60000 times.
    ConvertJob job;
    CountingObserver window;
    gSlowMs = 1;
    RunSetup s{clip, dir.file("repeats.bin")};
    s.sourceRate = 0.01;
    s.outputRate = 600;
    s.probedRate = 25;
    s.algorithm = slowThreshold;
    prepare(job, s, &window);
    std::thread run([&] { decodeThread(job, kQuick); });
    while (job.writtenCount < 3) sleepMs(1);
    job.setFlag(job.stop, true);
    run.join();
    EXPECT_LT(job.outputCount, 1000u) << "the repeats ran on after the Stop";
    // A Stop is not the source giving out.
    EXPECT_FALSE(job.sourceEnded);
    EXPECT_FALSE(earlySourceEnd(job));
}

TEST_F(PipelineTest, StepWhilePausedAdvancesOneInputFrame) {
    ConvertJob job;
    CountingObserver window;
    RunSetup s{clip, dir.file("step.bin"), 15, 30};
    prepare(job, s, &window);
    job.paused = true;  // paused from the first round boundary on
    std::thread run([&] { decodeThread(job, kQuick); });
    // The paused run moves to a count and then holds still there: reach it
    // (however slow the machine), then make sure it goes no further.
    auto reachesAndHolds = [&](uint32_t count) {
        for (int waited = 0; job.inputCount < count && waited < 20000; ++waited) sleepMs(1);
        sleepMs(200);
        return job.inputCount.load();
    };
    // Paused at the first round boundary, the second input already taken.
    EXPECT_EQ(reachesAndHolds(2), 2u);
    for (uint32_t i = 1; i <= 3; ++i) {
        job.setFlag(job.stepRequested, true);
        EXPECT_EQ(reachesAndHolds(2 + i), 2 + i);
    }
    job.setFlag(job.paused, false);
    run.join();
    EXPECT_EQ(fixture::traceRawFrames(fixture::readFile(s.output)),
              (std::vector<int>{1, 2, 2, 3, 3, 4,  4,  5,  5,  6,  6, 7,
                                7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12}));
}

TEST_F(PipelineTest, PauseHeldAtTheEndOfTheClipLosesNothing) {
    ConvertJob job;
    CountingObserver window;
    RunSetup s{clip, dir.file("held.bin")};
    gSlowMs = 50;  // wide enough that the pause lands before the last round
    s.algorithm = slowThreshold;
    prepare(job, s, &window);
    std::thread run([&] { decodeThread(job, RunTiming{}); });
    // The last frame is read while the round before it is in flight; the pause
    // then holds the run at its last round while the source has ended.
    while (job.decodedCount < 12) sleepMs(1);
    job.setFlag(job.paused, true);
    sleepMs(700);  // time enough for a run that ignored the pause to end
    EXPECT_TRUE(job.running);
    job.setFlag(job.paused, false);
    run.join();
    EXPECT_EQ(fixture::traceRawFrames(fixture::readFile(s.output)), range(1, 12));
}

// The plain single-threaded loop the threaded run must match byte for byte.
std::vector<uint8_t> referenceConversion(ConvertJob& job) {
    const RunSpec spec = job.spec.load();
    cv::VideoCapture capture(spec.sourcePath);
    capture.set(cv::CAP_PROP_POS_MSEC, seekPositionMs(spec.startFrame, spec.captureRate));
    const OutputParams params = job.params.load();
    RateState rates;
    // One binariser for the whole run, as the process thread keeps it.
    Binariser binariser;
    cv::Mat frame, work(params.outHeight, params.outWidth, CV_8UC3);
    cv::Mat out(params.outHeight, params.outWidth, CV_8UC1);
    uint32_t inputs = 0, outputs = 0;
    job.mode = RunMode::ConvertNew;
    const auto writer = makeOutputWriter(outputFileFor(spec, job));
    if (!writer->begin()) return {};
    while (capture.read(frame)) {
        ++inputs;
        const CropRect crop = job.crop.load();
        placeAndTone(frame, work, job.cropEnabled ? &crop : nullptr, params);
        bool ended = false;
        while (!ended &&
               !needNextInput(rates, inputs, outputs, job.sourceRate, job.outputRate, false)) {
            binariser.frame(work, out, outputs, params);
            ++outputs;
            if (!encodeFrame(out, outputs, params, *writer)) return {};
            ended = rangeEnded(job.startOut, outputs, job.endOut, job.rangeOpen);
        }
        if (ended) break;
    }
    if (!writer->end()) return {};
    return fixture::readFile(spec.outputPath);
}

TEST_F(PipelineTest, ThreadedRunWritesWhatAPlainLoopWrites) {
    const std::string source = dir.file("det.avi");
    ASSERT_TRUE(fixture::writeNumberedClip(source, 40, 25, {200, 150}));
    struct Case {
        BinariseAlgorithm algorithm;
        double outputRate;
        const char* rule;
        const char* type;
        bool crop, invert;
        uint32_t startFrame, endFrame;
    };
    const Case cases[] = {
        {BinariseAlgorithm::FourDirectionDiffusion, 10, "MHBV-RULD-M-N", "c", true, false, 0, 0},
        {BinariseAlgorithm::StandardDiffusion, 25, "MVBH-LDRU-L-N", "bin", false, true, 0, 0},
        {BinariseAlgorithm::MultiThreshold, 60, "MVBV-RDLU-L-N", "c", false, false, 5, 30},
        {BinariseAlgorithm::Threshold, 30, "MHBH-LURD-L-N", "bin", true, true, 0, 0},
    };
    for (const auto& c : cases) {
        WindowSettings w;
        w.sourcePath = source;
        w.outputType = c.type;
        w.probedRate = 25;
        w.sourceRate = 25;
        w.sourceWidth = 200;
        w.sourceHeight = 150;
        w.outputRate = c.outputRate;
        w.params.outWidth = 53;
        w.params.outHeight = 21;
        w.startFrame = c.startFrame;
        w.endFrame = c.endFrame;
        w.algorithm = c.algorithm;
        w.params.grayLevel = c.algorithm == BinariseAlgorithm::MultiThreshold ? 4 : 16;
        w.params.threshold = 128;
        w.params.invert = c.invert;
        w.cropEnabled = c.crop;
        w.cropX = 30;
        w.cropY = 20;
        w.cropWidth = 150;
        w.cropHeight = 200;  // runs past the bottom: cut there
        ModuloRule rule;
        ASSERT_TRUE(parseRuleCode(c.rule, rule));
        w.params.scanMode = rule.scanMode;
        w.params.scanDirection = rule.scanDirection;
        w.params.bitOrder = rule.bitOrder;

        ConvertJob reference;
        w.outputPath = dir.file(std::string("ref.") + c.type);
        fillJob(w, reference);
        const auto expected = referenceConversion(reference);

        ConvertJob job;
        CountingObserver window;
        w.outputPath = dir.file(std::string("run.") + c.type);
        w.observer = &window;
        job.mode = RunMode::ConvertNew;
        fillJob(w, job);
        decodeThread(job, kQuick);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(fixture::readFile(w.outputPath), expected) << c.rule;
    }
}

// A command line's large frames are made on several threads at once and must
// still reach the file in order and as one thread makes them: a held diffusion
// between them, repeats, drops, a crop, an invert and every scan corner.
TEST_F(PipelineTest, FramesMadeOnWorkersWriteWhatAPlainLoopWrites) {
    const std::string source = dir.file("workers.avi");
    ASSERT_TRUE(fixture::writeNumberedClip(source, 40, 25, {200, 150}));
    struct Case {
        BinariseAlgorithm algorithm;
        int32_t hold;
        double outputRate;
        const char* rule;
        bool crop, invert;
    };
    const Case cases[] = {
        {BinariseAlgorithm::Threshold, 0, 25, "MHBH-LURD-M-N", false, false},
        {BinariseAlgorithm::MultiThreshold, 0, 60, "MVBV-RDLU-L-N", true, false},
        {BinariseAlgorithm::Ordered4x4, 0, 10, "MHBV-RULD-M-N", false, true},
        {BinariseAlgorithm::FloydSteinberg, 0, 25, "MVBH-LDRU-L-N", true, true},
        {BinariseAlgorithm::FloydSteinberg, 16, 30, "MHBH-LURD-M-N", false, false},
    };
    for (const auto& c : cases) {
        WindowSettings w;
        w.sourcePath = source;
        w.outputType = "bin";
        w.probedRate = 25;
        w.sourceRate = 25;
        w.sourceWidth = 200;
        w.sourceHeight = 150;
        w.outputRate = c.outputRate;
        w.params.outWidth = 643;  // not whole bytes, and enough pixels for workers
        w.params.outHeight = 361;
        w.algorithm = c.algorithm;
        w.params.grayLevel = c.algorithm == BinariseAlgorithm::MultiThreshold ? 4 : 16;
        w.params.threshold = 128;
        w.params.holdBand = c.hold;
        w.params.invert = c.invert;
        w.cropEnabled = c.crop;
        w.cropX = 30;
        w.cropY = 20;
        w.cropWidth = 150;
        w.cropHeight = 100;
        ModuloRule rule;
        ASSERT_TRUE(parseRuleCode(c.rule, rule));
        w.params.scanMode = rule.scanMode;
        w.params.scanDirection = rule.scanDirection;
        w.params.bitOrder = rule.bitOrder;

        ConvertJob reference;
        w.outputPath = dir.file("workers-ref.bin");
        fillJob(w, reference);
        const auto expected = referenceConversion(reference);

        ConvertJob job;
        w.outputPath = dir.file("workers-run.bin");
        job.mode = RunMode::ConvertNew;
        fillJob(w, job);
        job.spec.update([](RunSpec& spec) { spec.fixedPlacement = true; });
        decodeThread(job, kQuick);
        EXPECT_FALSE(expected.empty()) << c.rule;
        EXPECT_EQ(job.writtenCount.load(), job.outputCount.load()) << c.rule;
        EXPECT_EQ(fixture::readFile(w.outputPath), expected) << c.rule;
    }
}

TEST_F(PipelineTest, LooksRunAsAPlainLoopRunsThem) {
    // A still gray ramp with fresh noise in every frame: levels near every cut,
    // moving a little from frame to frame, as a held diffusion meets them.
    const std::string source = dir.file("looks.avi");
    {
        cv::VideoWriter writer(source, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25,
                               cv::Size(200, 150));
        ASSERT_TRUE(writer.isOpened());
        cv::Mat ramp(150, 200, CV_8UC3);
        for (int x = 0; x < 200; ++x) ramp.col(x).setTo(cv::Scalar::all(x * 255 / 199));
        cv::RNG rng(4);
        for (int i = 0; i < 30; ++i) {
            cv::Mat noise(ramp.size(), CV_16SC3), frame;
            rng.fill(noise, cv::RNG::NORMAL, 0, 4);
            cv::add(ramp, noise, frame, cv::noArray(), CV_8UC3);
            writer.write(frame);
        }
    }
    struct Case {
        const char* what;
        BinariseAlgorithm algorithm;
        int32_t hold;
        OutputFit fit;
        int32_t barLevel;
        double brightness, contrast, gamma;
        int32_t autoLevels;
        bool crop;
    };
    const Case cases[] = {
        {"held Floyd-Steinberg", BinariseAlgorithm::FloydSteinberg, 16, OutputFit::Stretch, 0, 0, 1,
         1, 0, false},
        {"Floyd-Steinberg, white bars", BinariseAlgorithm::FloydSteinberg, 0, OutputFit::Fit, 255,
         0, 1, 1, 0, false},
        {"held Atkinson, filled, toned", BinariseAlgorithm::Atkinson, 32, OutputFit::Fill, 0, 0, 1,
         1.6, 1, true},
        {"ordered 8x8, cropped and fitted, toned", BinariseAlgorithm::Ordered8x8, 0, OutputFit::Fit,
         0, -30, 1.4, 1, 0, true},
        {"Sierra Lite stretched", BinariseAlgorithm::SierraLite, 8, OutputFit::Stretch, 0, 20, 0.9,
         1, 0, false},
    };
    for (const auto& c : cases) {
        WindowSettings w;
        w.sourcePath = source;
        w.outputType = "bin";
        w.probedRate = 25;
        w.sourceRate = 25;
        w.sourceWidth = 200;
        w.sourceHeight = 150;
        w.outputRate = 25;
        w.params.outWidth = 64;
        w.params.outHeight = 24;
        w.algorithm = c.algorithm;
        w.params.threshold = 128;
        w.cropEnabled = c.crop;
        w.cropX = 30;
        w.cropY = 20;
        w.cropWidth = 100;
        w.cropHeight = 120;
        w.params.holdBand = c.hold;
        w.params.fit = c.fit;
        w.params.barLevel = c.barLevel;
        w.params.brightness = c.brightness;
        w.params.contrast = c.contrast;
        w.params.gamma = c.gamma;
        w.params.autoLevels = c.autoLevels;

        ConvertJob reference;
        w.outputPath = dir.file("looks-ref.bin");
        fillJob(w, reference);
        const auto expected = referenceConversion(reference);

        ConvertJob job;
        CountingObserver window;
        w.outputPath = dir.file("looks-run.bin");
        w.observer = &window;
        job.mode = RunMode::ConvertNew;
        fillJob(w, job);
        decodeThread(job, kQuick);
        EXPECT_EQ(expected.size(), 30u * 8 * 24) << c.what;
        EXPECT_EQ(fixture::readFile(w.outputPath), expected) << c.what;

        // Each look changes the bytes: the same run without it differs.
        w.params = OutputParams{};
        ConvertJob plain;
        w.outputPath = dir.file("looks-plain.bin");
        plain.mode = RunMode::ConvertNew;
        fillJob(w, plain);
        decodeThread(plain, kQuick);
        EXPECT_NE(fixture::readFile(w.outputPath), expected) << c.what;
    }
}

TEST_F(PipelineTest, PreviewPacesAndWritesNothing) {
    ConvertJob job;
    CountingObserver window;
    PaneImages panes;
    panes.input = cv::Mat(240, 380, CV_8UC3, cv::Scalar::all(7));
    panes.output = cv::Mat(240, 380, CV_8UC1, cv::Scalar(7));
    RunSetup s{clip, dir.file("preview.c"), 25, 30};
    s.mode = RunMode::Preview;
    prepare(job, s, &window, &panes);
    const uint32_t t0 = tickMs();
    decodeThread(job, kQuick);
    const uint32_t took = tickMs() - t0;
    EXPECT_FALSE(std::filesystem::exists(s.output));
    EXPECT_EQ(job.writtenCount, job.outputCount);
    EXPECT_GE(window.repaints, static_cast<int>(job.outputCount.load()));
    // 14 frames at least 23 ms apart.
    EXPECT_GE(took, (job.outputCount - 1) * previewIntervalMs(30));
    std::lock_guard lock(panes.mutex);
    EXPECT_NE(cv::countNonZero(panes.output != 7), 0);
}

// A painter that holds the pane lock sees a still picture: the encode thread
// draws into a pane only under the same lock. ThreadSanitizer cannot see
// this one, since the pixels are written inside OpenCV; the painter checks.
TEST_F(PipelineTest, APainterHoldingThePaneLockNeverSeesThePaneChange) {
    ASSERT_TRUE(fixture::writeNumberedClip(clip, 120, 25));
    ConvertJob job;
    // After each frame drawn the run waits (a second at most) for the painter
    // to look again, so on a loaded machine too the painter looks while
    // frames are drawn, not only after the run.
    std::atomic<int> looks{0};
    struct PacedObserver : CountingObserver {
        std::atomic<int>* looks = nullptr;
        void frameHandled(const RunProgress& p, bool panesChanged) override {
            CountingObserver::frameHandled(p, panesChanged);
            const int seen = looks->load();
            for (int i = 0; i < 1000 && looks->load() <= seen; ++i) sleepMs(1);
        }
    } window;
    window.looks = &looks;
    PaneImages panes;
    panes.input = cv::Mat(240, 380, CV_8UC3, cv::Scalar::all(7));
    panes.output = cv::Mat(240, 380, CV_8UC1, cv::Scalar(7));
    RunSetup s{clip, dir.file("painted.bin"), 25, 25};
    WindowSettings w = settingsFor(s, &window, &panes);
    w.showInput = false;  // only the result pane, so every frame draws into it
    w.showOutput = true;
    job.stop = false;
    job.paused = false;
    job.mode = RunMode::ConvertNew;
    fillJob(w, job);

    std::atomic<bool> done{false};
    int changedUnderLock = 0;
    std::thread painter([&] {
        while (!done) {
            {
                std::lock_guard lock(panes.mutex);
                const cv::Mat seen = panes.output.clone();
                sleepMs(2);
                if (cv::countNonZero(seen != panes.output) != 0) ++changedUnderLock;
                ++looks;
            }
            // Out of the lock a while: a mutex need not be fair, and the run
            // must get its turn to draw.
            sleepMs(1);
        }
    });
    decodeThread(job, kQuick);
    done = true;
    painter.join();
    EXPECT_EQ(job.writtenCount, 120u);
    EXPECT_GE(looks, 100);
    EXPECT_EQ(changedUnderLock, 0);
}

// Tells the run whether the panes are due as it is set to, and keeps what the
// panes show when the run first holds and when it ends. A hold is let go at once.
class PaneWatcher : public RunObserver {
public:
    struct Shown {
        cv::Mat input, output;
    };
    PaneWatcher(ConvertJob& job, PaneImages& panes, bool due) : job_(job), panes_(panes), due_(due) {}

    bool panesDue() override { return due_; }
    void frameHandled(const RunProgress&, bool panesChanged) override { repaints += panesChanged; }
    void runPaused() override {
        if (!held) held = look();
        job_.setFlag(job_.paused, false);
    }
    void runEnded() override { ended = look(); }

    int repaints = 0;
    std::optional<Shown> held, ended;

private:
    Shown look() {
        std::lock_guard lock(panes_.mutex);
        return {panes_.input.clone(), panes_.output.clone()};
    }
    ConvertJob& job_;
    PaneImages& panes_;
    const bool due_;
};

bool samePixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// A frame the observer would not draw at once is not placed in the panes; the
// latest one passed over is placed before the run holds and before it ends,
// so the panes then show what they show when every frame is drawn, each pane
// by its own every-tenth rule.
TEST_F(PipelineTest, PanesPassedOverShowWhereTheRunHoldsAndEnds) {
    ASSERT_TRUE(fixture::writeNumberedClip(clip, 23, 25));
    struct Case {
        const char* what;
        bool inputEveryTenth, outputEveryTenth;
    };
    for (const Case& c : {Case{"every frame", false, false}, Case{"source every tenth", true, false},
                          Case{"result every tenth", false, true}}) {
        std::map<bool, PaneWatcher::Shown> held, ended;
        for (const bool due : {true, false}) {
            ConvertJob job;
            PaneImages panes;
            panes.input = cv::Mat(90, 120, CV_8UC3, cv::Scalar::all(7));
            panes.output = cv::Mat(90, 120, CV_8UC1, cv::Scalar(7));
            PaneWatcher window(job, panes, due);
            WindowSettings w = settingsFor({clip, dir.file("passed.bin"), 25, 25}, &window, &panes);
            w.inputEveryTenth = c.inputEveryTenth;
            w.outputEveryTenth = c.outputEveryTenth;
            job.mode = RunMode::ConvertNew;
            fillJob(w, job);
            job.paused = true;  // held at the first round's end
            decodeThread(job, kQuick);
            EXPECT_EQ(job.writtenCount, 23u) << c.what;
            ASSERT_TRUE(window.held && window.ended) << c.what;
            EXPECT_EQ(window.repaints > 0, due) << c.what;
            held[due] = *window.held;
            ended[due] = *window.ended;
        }
        EXPECT_TRUE(samePixels(held[false].input, held[true].input)) << c.what;
        EXPECT_TRUE(samePixels(held[false].output, held[true].output)) << c.what;
        EXPECT_TRUE(samePixels(ended[false].input, ended[true].input)) << c.what;
        EXPECT_TRUE(samePixels(ended[false].output, ended[true].output)) << c.what;
        // Held at frame 1 and ended at 23 (at 20 for a pane that shows every tenth).
        EXPECT_FALSE(samePixels(ended[false].input, held[false].input)) << c.what;
        EXPECT_FALSE(samePixels(ended[false].output, held[false].output)) << c.what;
    }
}

// Params changed during a run reach the next frame made, also when it is a
// repeat of the same input: an input yields its frames one by one, each
// under the params in force as it is made.
class InvertAfterFirst : public CountingObserver {
public:
    explicit InvertAfterFirst(ConvertJob& job) : job_(job) {}
    void frameHandled(const RunProgress& p, bool panesChanged) override {
        CountingObserver::frameHandled(p, panesChanged);
        if (p.written != 1) return;
        OutputParams params = job_.params.load();
        params.invert = true;
        job_.params.store(params);
    }

private:
    ConvertJob& job_;
};

TEST_F(PipelineTest, ARepeatedFrameIsMadeUnderTheParamsInForce) {
    const std::string source = dir.file("slow.avi");
    ASSERT_TRUE(fixture::writeNumberedClip(source, 2, 5));
    // 5 fps to 25: the first input is made into four frames (the count
    // starts with it), the second into five.
    RunSetup s{source, dir.file("repeats.bin"), 5, 25};
    ConvertJob job;
    InvertAfterFirst window(job);
    prepare(job, s, &window);
    decodeThread(job, kQuick);
    const auto written = fixture::readFile(s.output);
    const OutputParams p = job.params.load();
    const size_t frameBytes = size_t(p.outWidth) * p.outHeight / 8;
    ASSERT_GE(written.size(), 5 * frameBytes);
    const auto frame = [&](size_t n) {  // from 1
        return std::vector<uint8_t>(written.begin() + long((n - 1) * frameBytes),
                                    written.begin() + long(n * frameBytes));
    };
    // The results hand-off holds one frame, so the fourth is made after the
    // first is written: the same input, inverted.
    EXPECT_NE(frame(4), frame(1));
}

// A preview shows what a conversion would write: inverted frames with the mark
// in its own polarity.
TEST_F(PipelineTest, PreviewShowsTheInvertedFrameAConversionWrites) {
    const std::string still = dir.file("still.png");
    ASSERT_TRUE(cv::imwrite(still, fixture::numberedFrame(5, {160, 120})));
    RunSetup converted{still, dir.file("inverted.bin")};
    ConvertJob conversion;
    CountingObserver window;
    prepare(conversion, converted, &window);
    OutputParams p = conversion.params.load();
    p.invert = true;
    conversion.params.store(p);
    decodeThread(conversion, kQuick);
    const auto written = fixture::readFile(converted.output);
    ASSERT_EQ(written.size(), 256u);

    ConvertJob preview;
    PaneImages panes;
    panes.input = cv::Mat(kTraceHeight, kTraceWidth, CV_8UC3, cv::Scalar::all(7));
    panes.output = cv::Mat(kTraceHeight, kTraceWidth, CV_8UC1, cv::Scalar(7));
    RunSetup shown = converted;
    shown.mode = RunMode::Preview;
    prepare(preview, shown, &window, &panes);
    preview.params.store(p);
    preview.outputFit = FitMode::Centre;  // the pane is the frame's size: a plain copy
    decodeThread(preview, kQuick);
    std::lock_guard lock(panes.mutex);
    const auto bytes = packFrame(panes.output, p);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, written);
}

// Starts, pauses, steps, continues and stops runs at random moments; every run
// must end, and never write a frame twice or out of order.
TEST_F(PipelineTest, RandomControlNeverHangsARun) {
    std::mt19937 rng(12345);
    const std::string source = dir.file("stress.avi");
    ASSERT_TRUE(fixture::writeNumberedClip(source, 30, 25));
    for (int round = 0; round < 12; ++round) {
        ConvertJob job;
        CountingObserver window;
        const double rates[] = {10, 25, 50};
        RunSetup s{source, dir.file("stress.bin"), 25, rates[rng() % 3]};
        if (round % 4 == 3) s.mode = RunMode::Preview;
        prepare(job, s, &window);
        std::thread run([&] { decodeThread(job, kQuick); });
        for (int action = 0; action < 6 && job.mode != RunMode::Idle; ++action) {
            sleepMs(rng() % 20);
            switch (rng() % 4) {
                case 0:
                    job.setFlag(job.paused, true);
                    break;
                case 1:
                    job.setFlag(job.stepRequested, true);
                    break;
                case 2:
                    job.setFlag(job.paused, false);
                    break;
                case 3:
                    if (rng() % 3 == 0) job.setFlag(job.stop, true);
                    break;
            }
        }
        job.setFlag(job.paused, false);
        if (rng() % 2) job.setFlag(job.stop, true);
        run.join();
        EXPECT_EQ(job.mode, RunMode::Idle);
        EXPECT_EQ(window.stops, 1);
        if (s.mode != RunMode::Preview) {
            const auto traced = fixture::traceRawFrames(fixture::readFile(s.output));
            EXPECT_EQ(traced.size(), job.writtenCount.load());
            for (size_t i = 1; i < traced.size(); ++i) EXPECT_LE(traced[i - 1], traced[i]);
        }
    }
}

// Who decodes a run and how its frames are converted follows the job; the
// bytes never do. The capture (--decoder opencv) is the reference.
TEST_F(PipelineTest, TheReaderAndConversionFollowTheJobAndTheBytesStay) {
    const std::string source = dir.file("moving.avi");
    ASSERT_TRUE(fixture::writeMovingClip(source, "MJPG", 30, 25, {320, 240}));
    struct Case {
        SourceDecoder decoder;
        bool fixedPlacement, panes;
        uint32_t startFrame;
        SourceDecoder used;
        FrameConversion conversion;
    };
    const Case cases[] = {
        {SourceDecoder::Capture, true, false, 0, SourceDecoder::Capture, FrameConversion::Whole},
        {SourceDecoder::Direct, true, false, 0, SourceDecoder::Direct, FrameConversion::RowsOnly},
        // The window: no promise, or a pane that shows the source.
        {SourceDecoder::Direct, false, false, 0, SourceDecoder::Direct, FrameConversion::Whole},
        {SourceDecoder::Direct, true, true, 0, SourceDecoder::Direct, FrameConversion::Whole},
        // A run that seeks lands on the same frame with either.
        {SourceDecoder::Capture, true, false, 7, SourceDecoder::Capture, FrameConversion::Whole},
        {SourceDecoder::Direct, true, false, 7, SourceDecoder::Direct, FrameConversion::RowsOnly},
        {SourceDecoder::Direct, false, false, 7, SourceDecoder::Direct, FrameConversion::Whole},
    };
    for (const bool cropped : {false, true}) {
        std::vector<uint8_t> reference[2];
        for (const Case& c : cases) {
            const std::string what =
                std::string(cropped ? "cropped" : "whole") + ", decoder " +
                std::to_string(int(c.decoder)) + ", fixed " + std::to_string(c.fixedPlacement) +
                ", panes " + std::to_string(c.panes) + ", start " + std::to_string(c.startFrame);
            RunSetup setup{source, dir.file("out.bin")};
            setup.startFrame = c.startFrame;
            ConvertJob job;
            CountingObserver window;
            PaneImages panes;
            prepare(job, setup, &window, c.panes ? &panes : nullptr);
            job.spec.update([&c](RunSpec& spec) {
                spec.decoder = c.decoder;
                spec.fixedPlacement = c.fixedPlacement;
            });
            if (cropped) {
                job.cropEnabled = true;
                job.crop.store({17, 41, 250, 133});
            }
            decodeThread(job, kQuick);
            EXPECT_EQ(job.decoderUsed, c.used) << what;
            EXPECT_EQ(job.conversionUsed, c.conversion) << what;
            const std::vector<uint8_t> bytes = fixture::readFile(setup.output);
            EXPECT_FALSE(bytes.empty()) << what;
            std::vector<uint8_t>& expected = reference[c.startFrame > 0 ? 1 : 0];
            if (expected.empty()) {
                expected = bytes;
            } else {
                EXPECT_EQ(bytes, expected) << what;
            }
        }
    }
}


// Source frames the rate drops, left undecoded where no frame kept is
// predicted from them, change no byte: at rates that drop many frames and
// few, from a later start, on a clip of B-frames x264 refers to and B-frames
// it does not (and none where it drops nothing or where the window may
// change the rates). A clip whose times break the grid halfway decodes
// whole again and still writes what a whole decode writes.
TEST_F(PipelineTest, FramesTheRateDropsLeftUndecodedWriteTheSameBytes) {
    const std::string even = dir.file("b3.mp4"), gap = dir.file("gap.mp4");
    if (!fixture::writeNumberedEncodedClip(even, {"libx264", "yuv420p", {160, 120}, 3}, 96, 60))
        GTEST_SKIP() << "this FFmpeg has no libx264";
    std::vector<int64_t> times;
    for (int i = 0; i < 60; ++i) times.push_back((i + (i >= 30 ? 2 : 0)) * 40);
    ASSERT_TRUE(fixture::writeTimedClip(gap, {"libx264", "yuv420p", {160, 120}, 3}, times, 25));
    struct Case {
        const std::string* source;
        double sourceRate, outputRate;
        uint32_t startFrame;
        bool fixedRates;
        std::vector<FrameSkipping> states;
    };
    const std::vector<FrameSkipping> skips{FrameSkipping::Skipping};
    const std::vector<FrameSkipping> none{FrameSkipping::NotAsked};
    const std::vector<FrameSkipping> fellBack{FrameSkipping::FellBack, FrameSkipping::Stopped};
    const Case cases[] = {
        {&even, 60, 15, 0, true, skips},  {&even, 60, 10, 0, true, skips},
        {&even, 60, 25, 0, true, skips},  {&even, 60, 15, 9, true, skips},
        {&even, 60, 60, 0, true, none},   {&even, 60, 15, 0, false, none},
        {&gap, 25, 5, 0, true, fellBack},
    };
    for (const Case& c : cases) {
        const std::string what = *c.source + " at " + std::to_string(c.outputRate) + " from " +
                                 std::to_string(c.startFrame) + (c.fixedRates ? "" : ", window");
        std::vector<uint8_t> bytes[2];
        for (const bool skipping : {false, true}) {
            RunSetup setup{*c.source, dir.file("out.bin")};
            setup.sourceRate = c.sourceRate;
            setup.outputRate = c.outputRate;
            setup.startFrame = c.startFrame;
            ConvertJob job;
            CountingObserver window;
            prepare(job, setup, &window);
            job.spec.update([&](RunSpec& spec) {
                spec.fixedPlacement = true;
                spec.fixedRates = skipping && c.fixedRates;
            });
            decodeThread(job, kQuick);
            bytes[skipping] = fixture::readFile(setup.output);
            if (!skipping) {
                EXPECT_EQ(job.skippingUsed, FrameSkipping::NotAsked) << what;
                continue;
            }
            EXPECT_NE(std::find(c.states.begin(), c.states.end(), job.skippingUsed.load()),
                      c.states.end())
                << what << ": " << int(job.skippingUsed.load());
            EXPECT_EQ(job.undecodedCount > 0, job.skippingUsed == FrameSkipping::Skipping) << what;
        }
        EXPECT_FALSE(bytes[0].empty()) << what;
        EXPECT_EQ(fixture::traceRawFrames(bytes[1]), fixture::traceRawFrames(bytes[0])) << what;
    }
}

}  // namespace
