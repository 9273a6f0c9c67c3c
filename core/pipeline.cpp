#include "core/pipeline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "core/frame_feed.h"
#include "core/frame_timing.h"
#include "core/platform/manual_reset_event.h"
#include "core/platform/ticks.h"
#include "core/read_ahead.h"
#include "core/run_reporting.h"
#include "encode/frame_encoder.h"
#include "imaging/binarise.h"
#include "imaging/frame_geometry.h"
#include "imaging/tone.h"
#include "source/capture_loader.h"
#include "source/capture_property.h"
#include "source/ffmpeg_reader.h"
#include "source/frame_reader.h"
#include "source/still_alpha.h"

// A run is three threads that hand frames on in rounds; one round is one
// input frame.
//
//   decode   reads source frames (FrameFeed over a FrameReader: FFmpeg's
//            libraries directly, or OpenCV's capture when the job asks for
//            it; openReader) into the input buffers, starts each round and
//            ends the run. From the second frame on, a fourth thread
//            (ReadAhead) decodes up to three frames ahead of the rounds, so
//            the decoder never waits for a hand-over;
//   process  crops and scales (or fits) the round's input and tones it
//            (placeAndTone), decides with needNextInput
//            how many output frames it yields (0, 1 or more), binarises each
//            into an output buffer and publishes it;
//   encode   shows and packs every published frame, writes it, refreshes the
//            panes and holds a paused run between rounds.
//
// Six manual-reset events carry the handshake:
//
//   event        set by    waited for by   means
//   roundStart   decode    encode          a round begins (its input is ready)
//   inputReady   decode    process         input[currentInput] may be read
//   outputReady  process   encode          a frame is published, or the round
//                                          has no more (moreOutputs false)
//   outputDone   encode    process         the last published frame is handled;
//                                          output[nextOutput] is free to write
//   inputDone    process   decode          the process thread is done with its
//                                          input for this round
//   roundDone    encode    decode          the encode thread's passes are over
//
// Buffers, three of each, in rotation (after(i) = (i + 1) mod 3). During a
// round the process thread reads input[currentInput] while the decode thread
// fills input[after(currentInput)]; the encode thread copies input[shownInput]
// (the input of the frame it shows) for the source pane, and skips that when
// it is the one being filled. The process thread writes output[nextOutput]
// and the encode thread reads output[finishedOutput]; the roles move on only
// at outputDone/outputReady, so no buffer is written while it is read. The
// decode thread moves currentInput on only after both roundDone and inputDone.
//
// Every wait gives up once the thread that would set its event has ended
// (await below), and the shutdown keeps setting the events until each thread
// says it has ended: a partner may be between two checks when the first set
// arrives, and a set event is reset by whoever takes it.
namespace {

int after(int buffer) { return (buffer + 1) % 3; }

// Frames decoded ahead of the rounds: enough to ride out a slow round (a pane
// repaint, a write) without holding many whole frames.
constexpr size_t kReadAheadFrames = 3;

// What the three threads of one run share besides the job. The decode thread
// owns it; the buffer roles change only at the handshake points.
struct Run {
    Run(ConvertJob& j, RunTiming t) : job(j), timing(t) {}

    ConvertJob& job;
    const RunTiming timing;
    int outWidth = 1, outHeight = 1;  // fixed for the run

    std::array<cv::Mat, 3> input;
    std::array<cv::Mat, 3> output;
    std::array<OutputParams, 3> outputParams;  // what each output frame was binarised under
    RateState rates;                           // the process thread's alone
    // The process thread's alone, so it sees the frames in order.
    Binariser binariser;
    std::atomic<int> currentInput{0};
    std::atomic<int> shownInput{0};
    std::atomic<int> nextOutput{0};
    std::atomic<int> finishedOutput{0};
    std::atomic<uint32_t> finishedNumber{0};  // 0: nothing published yet
    // Per input buffer: the frame is a step of the source's clock (FrameFeed),
    // counted one output frame per input.
    std::array<std::atomic<bool>, 3> clockStep{};

    ManualResetEvent roundStart, inputReady, outputReady, inputDone, outputDone, roundDone;
    std::atomic<bool> processEnded{false};
    std::atomic<bool> encodeEnded{false};
};

// Waits for an event and resets it. Gives up (returning false) once the thread
// that would set it has ended, so no thread waits forever for a partner that
// is gone.
bool await(ManualResetEvent& event, const std::atomic<bool>& partnerEnded) {
    for (;;) {
        if (event.waitFor(10)) {
            event.reset();
            return true;
        }
        if (partnerEnded) return false;
    }
}

WindowPort* windowOf(ConvertJob& job) { return job.window.load(); }

// Decoders hand back gray or four-channel images for some sources; the run
// works on 8-bit BGR throughout.
void copyAsBgr(const cv::Mat& frame, cv::Mat& target) {
    cv::Mat eight;
    frame.convertTo(eight, CV_8U);
    switch (eight.channels()) {
        case 3:
            eight.copyTo(target);
            break;
        case 4:
            cv::cvtColor(eight, target, cv::COLOR_BGRA2BGR);
            break;
        default: {
            cv::Mat first;
            cv::extractChannel(eight, first, 0);
            cv::cvtColor(first, target, cv::COLOR_GRAY2BGR);
        }
    }
}

void pace(ConvertJob& job, uint32_t& deadline, uint32_t interval) {
    deadline += interval;
    // Wrap-safe form of "now < deadline" on a 32-bit tick.
    while (static_cast<int32_t>(tickMs() - deadline) < 0 && !job.stop) sleepMs(1);
    deadline = tickMs();
}

bool rangeDone(const ConvertJob& job, uint32_t outputCount) {
    return rangeEnded(job.startOut, outputCount, job.endOut, job.rangeOpen);
}

void processThread(Run& run) {
    ConvertJob& job = run.job;
    RateState& rates = run.rates;
    cv::Mat work(run.outHeight, run.outWidth, CV_8UC3, cv::Scalar::all(0));
    job.outputCount = 0;
    job.skippedCount = 0;
    job.inputCount = 0;
    job.repeatedCount = 0;
    job.moreOutputs = false;

    run.outputReady.set();
    await(run.outputDone, run.encodeEnded);
    run.inputDone.set();
    run.inputReady.waitAndReset();

    const bool preview = job.mode == RunMode::Preview;
    const uint32_t t0 = tickMs();
    uint32_t deadline = t0;
    const uint32_t interval = preview ? previewIntervalMs(job.outputRate) : 0;

    while (!job.stop) {
        const uint32_t inputCount = ++job.inputCount;
        const cv::Mat& in = run.input[run.currentInput];
        // One copy of the params serves the placement and this input's first
        // frame; a repeat takes a fresh copy, so a refill still reaches the next frame.
        OutputParams params = job.params.load();
        bool paramsFresh = true;
        if (job.cropEnabled) {
            const CropRect crop = job.crop.load();
            placeAndTone(in, work, &crop, params);
        } else {
            placeAndTone(in, work, nullptr, params);
        }

        // A step of the source's clock is one output frame: count it at equal rates.
        const bool clockStep = run.clockStep[run.currentInput];
        auto decide = [&](uint32_t inputs, uint32_t outputs, bool peek) {
            const double outputRate = job.outputRate;
            const double sourceRate = clockStep ? outputRate : job.sourceRate.load();
            return needNextInput(rates, inputs, outputs, sourceRate, outputRate, peek);
        };
        for (;;) {
            if (decide(inputCount, job.outputCount, false)) {
                await(run.outputDone, run.encodeEnded);
                break;
            }
            if (!paramsFresh) params = job.params.load();
            paramsFresh = false;
            const int target = run.nextOutput;
            run.binariser.frame(work, run.output[target], job.outputCount, params);
            run.outputParams[target] = params;
            const uint32_t produced = ++job.outputCount;
            job.elapsedMs = tickMs() - t0;

            await(run.outputDone, run.encodeEnded);
            run.shownInput = run.currentInput.load();
            run.finishedOutput = target;
            run.finishedNumber = produced;
            run.nextOutput = after(target);
            if (preview) pace(job, deadline, interval);

            // Tested after every frame: a round of repeats can step past the end.
            if (rangeDone(job, produced)) {
                job.setFlag(job.stop, true);
                break;
            }
            // And a Stop: one slow input can repeat into tens of thousands of frames.
            if (job.stop) break;
            if (decide(inputCount, produced, false)) break;
            ++job.repeatedCount;
            job.moreOutputs = true;
            run.outputReady.set();
        }

        // Look ahead: will the next input be dropped? Only counted; the encode
        // thread learns from the frame number whether a pass has a frame.
        if (decide(inputCount + 1, job.outputCount, true)) ++job.skippedCount;
        run.outputReady.set();

        // A range edited during the run may already be behind it.
        if (job.stop || (job.outputCount > 0 && rangeDone(job, job.outputCount))) break;
        run.inputDone.set();
        run.inputReady.waitAndReset();
    }
    job.setFlag(job.stop, true);
    run.processEnded = true;
    run.inputDone.set();
    run.outputReady.set();
}

// The encode thread's side of a run.
class Encoder {
public:
    explicit Encoder(Run& run) : run_(run), job_(run.job) {}

    void operator()() {
        prepareWindow(job_);
        job_.writtenCount = 0;
        run_.outputDone.set();
        await(run_.outputReady, run_.processEnded);
        run_.roundDone.set();
        run_.roundStart.waitAndReset();

        const RunMode mode = job_.mode;
        preview_ = mode == RunMode::Preview;
        writing_ = mode == RunMode::ConvertAppend || mode == RunMode::ConvertNew;
        if (writing_ && !startFile()) {
            finish();
            return;
        }
        rounds();
        if (writer_) endFile();
        finish();
    }

private:
    void rounds() {
        bool firstRound = true, finalRound = false;
        for (;;) {
            paneTouched_ = false;
            if (!firstRound) refreshSourcePane();
            if (finalRound) {
                // The process thread has ended: only the pending frame is left.
                handlePending();
                return;
            }
            do {
                job_.moreOutputs = false;
                // A skipped input publishes nothing; the frame number alone tells
                // whether a pass has a frame to handle, so a rate change after the
                // look-ahead can neither lose nor repeat a frame.
                if (firstRound && firstPass_) {
                    sleepMs(run_.timing.firstPassMs);
                } else {
                    handlePending();
                }
                firstPass_ = false;
                run_.outputDone.set();
                if (!await(run_.outputReady, run_.processEnded)) break;
            } while (job_.moreOutputs);
            firstRound = false;

            run_.roundDone.set();
            run_.roundStart.waitAndReset();
            if (job_.stop && run_.processEnded) {
                finalRound = true;
            } else if (!job_.stop) {
                pauseBetweenRounds(job_);
            }
        }
    }

    bool startFile() {
        writer_ = makeOutputWriter(outputFileFor(job_), &job_.stop);
        std::string error;
        if (writer_->begin(error)) return true;
        fail(RunFailure::OutputUnopenable, error);
        return false;
    }

    // A run that wrote lands its output, a Stop included; a failed run and a
    // stop that abandons the output leave the target as it was.
    void endFile() {
        std::string error;
        if (!writing_ || job_.discardOutput) {
            writer_->discard();
        } else if (writer_->end(error)) {
            job_.outputSummary.store(writer_->summary());
        } else {
            fail(RunFailure::OutputWriteFailed, error);
        }
        writer_.reset();
    }

    void fail(RunFailure failure, const std::string& detail) {
        writing_ = false;
        if (writer_) writer_->discard();
        job_.outputError.store(detail);
        job_.failure = failure;
        job_.setFlag(job_.stop, true);
        if (WindowPort* w = windowOf(job_)) w->runFailed(failure);
    }

    void finish() {
        job_.setFlag(job_.stop, true);
        restoreWindow(job_);
        run_.encodeEnded = true;
        run_.roundDone.set();
        run_.outputDone.set();
    }

    void refreshSourcePane() {
        PaneImages* panes = job_.panes;
        if (!panes) return;
        const bool show =
            preview_ || (job_.showInput && (!job_.inputEveryTenth || job_.outputCount % 10 == 0));
        if (!show) return;
        const int shown = run_.shownInput;
        // The decode thread is refilling the buffer after currentInput right now.
        if (shown == after(run_.currentInput)) return;
        // Nobody writes the shown buffer until this round is over, so it is
        // fitted as it stands; only the dimming of a crop needs a copy.
        const cv::Mat* source = &run_.input[shown];
        if (job_.cropEnabled) {
            source->copyTo(sourceCopy_);
            const CropRect crop = job_.crop.load();
            dimOutside(sourceCopy_, crop.x, crop.y, crop.width, crop.height);
            source = &sourceCopy_;
        }
        std::lock_guard lock(panes->mutex);
        if (!panes->input.empty()) fitInto(*source, panes->input, job_.inputFit);
        paneTouched_ = true;
    }

    void handlePending() {
        const uint32_t number = run_.finishedNumber;
        if (number <= handled_) return;
        handled_ = number;
        const int buffer = run_.finishedOutput;
        const cv::Mat& frame = run_.output[buffer];
        PaneImages* panes = job_.panes;
        const bool showResult =
            panes && (preview_ ||
                      (job_.showOutput && (!job_.outputEveryTenth || job_.outputCount % 10 == 0)));
        if (showResult) {
            std::lock_guard lock(panes->mutex);
            if (!panes->output.empty()) fitInto(frame, panes->output, job_.outputFit);
            paneTouched_ = true;
        }
        bool handled = true;
        if (!preview_) {
            // After a failed write nothing more reaches the file, so nothing
            // more counts as written.
            handled = writing_;
            if (writing_) {
                std::string error;
                const EncodeResult encoded =
                    encodeFrame(frame, number, run_.outputParams[buffer], *writer_, error);
                if (encoded == EncodeResult::WriteFailed) {
                    fail(RunFailure::OutputWriteFailed, error);
                    handled = false;
                }
            }
        }
        if (handled) ++job_.writtenCount;
        formatStatus(job_);
        if (paneTouched_) {
            if (WindowPort* w = windowOf(job_)) w->repaintPanes();
            paneTouched_ = false;
        }
    }

    Run& run_;
    ConvertJob& job_;
    bool preview_ = false;
    bool writing_ = false;
    bool firstPass_ = true;
    bool paneTouched_ = false;
    uint32_t handled_ = 0;
    std::unique_ptr<OutputWriter> writer_;
    cv::Mat sourceCopy_;
};

// Opens the run's source and sets it to the range's start (0 included: the
// capture was always set, and that changes what some streams give). The
// capture takes a source the direct reader refuses. direct is the reader
// when it is the direct one.
std::unique_ptr<FrameReader> openReader(ConvertJob& job, FfmpegReader*& direct) {
    const std::string path = job.sourcePath.load();
    const double seekMs = seekPositionMs(job.startFrame, job.captureRate);
    direct = nullptr;
    if (job.decoder == SourceDecoder::Direct) {
        auto reader = std::make_unique<FfmpegReader>();
        if (reader->open(path)) {
            reader->seek(seekMs);
            direct = reader.get();
            job.decoderUsed = SourceDecoder::Direct;
            return reader;
        }
    }
    std::unique_ptr<SourceReader> capture = openCapture(path);
    if (!capture) return nullptr;
    capture->seek(seekMs);
    job.decoderUsed = SourceDecoder::Capture;
    return capture;
}

// Whether placing frame reads none but the rows set: the placement of the
// frame with every other row set to 0, and again to 255, is the placement of
// the whole frame.
bool placementReadsOnly(const cv::Mat& frame, const std::vector<bool>& rows, cv::Size out,
                        const CropRect* crop, const OutputParams& params) {
    if (frame.type() != CV_8UC3 || static_cast<int>(rows.size()) != frame.rows) return false;
    const auto fit = static_cast<OutputFit>(params.fit);
    const auto bar = static_cast<uint8_t>(std::clamp(params.barLevel, 0, 255));
    cv::Mat whole(out, CV_8UC3, cv::Scalar::all(0)), partial(out, CV_8UC3, cv::Scalar::all(0));
    cropAndPlace(frame, whole, crop, fit, bar);
    cv::Mat poisoned = frame.clone();
    for (const int fill : {0, 255}) {
        for (int r = 0; r < poisoned.rows; ++r)
            if (!rows[static_cast<size_t>(r)]) poisoned.row(r).setTo(cv::Scalar::all(fill));
        cropAndPlace(poisoned, partial, crop, fit, bar);
        if (cv::norm(whole, partial, cv::NORM_INF) != 0) return false;
    }
    return true;
}

// Lets the direct reader convert only the rows the process thread reads, when
// the job promises a fixed placement and no pane shows the source, and the
// first frame proves the rows.
void convertOnlyPlacedRows(ConvertJob& job, FfmpegReader* direct, const cv::Mat& first,
                           cv::Size out) {
    job.conversionUsed = FrameConversion::Whole;
    if (!direct || !job.fixedPlacement || job.panes.load() != nullptr) return;
    const OutputParams params = job.params.load();
    const CropRect crop = job.crop.load();
    const CropRect* placed = job.cropEnabled ? &crop : nullptr;
    const std::vector<bool> rows =
        placementRows(first.size(), out, placed, static_cast<OutputFit>(params.fit));
    if (placementReadsOnly(first, rows, out, placed, params) && direct->convertOnlyRows(rows))
        job.conversionUsed = FrameConversion::RowsOnly;
}

// Ends a run that never got going: the window learns why and restores itself.
void endBeforeStart(ConvertJob& job, RunFailure failure) {
    job.failure = failure;
    if (WindowPort* w = windowOf(job)) {
        w->runFailed(failure);
        w->sendStop();
    }
    job.running = false;
    job.mode = RunMode::Idle;
}

}  // namespace

int decodeThread(ConvertJob& job, RunTiming timing) {
    job.failure = RunFailure::None;
    job.outputSummary.store({});
    job.outputError.store({});
    job.sourceEnded = false;
    job.conversionUsed = FrameConversion::Whole;
    FfmpegReader* direct = nullptr;
    std::unique_ptr<FrameReader> reader = openReader(job, direct);
    if (!reader) {
        endBeforeStart(job, RunFailure::SourceUnreadable);
        return 0;
    }
    job.running = true;
    const double reported = rateProperty(reader->rate());
    if (reported > 0) job.captureRate = reported;
    cv::Mat frame;
    ReadAhead source(*reader, kReadAheadFrames);
    FrameFeed feed(source, job.captureRate);
    if (!feed.first(frame)) {
        reader->release();
        endBeforeStart(job, RunFailure::NoFirstFrame);
        return 0;
    }
    job.decodedCount = 1;
    // A still with alpha lies on white, as the probe showed it.
    compositeStillAlpha(job.sourcePath.load(),
                        static_cast<uint32_t>(std::max(0, job.frameCount.load())), frame);

    auto run = std::make_unique<Run>(job, timing);
    const OutputParams params = job.params.load();
    run->outWidth = std::max(1, params.outWidth);
    run->outHeight = std::max(1, params.outHeight);
    copyAsBgr(frame, run->input[0]);
    run->clockStep[0] = feed.clocked();
    convertOnlyPlacedRows(job, direct, run->input[0], {run->outWidth, run->outHeight});
    // The reader is set up: from here on it decodes while the rounds go on.
    source.start();
    for (auto& buffer : run->output)
        buffer = cv::Mat(run->outHeight, run->outWidth, CV_8UC1, cv::Scalar(255));

    std::thread process(processThread, std::ref(*run));
    Encoder encoder(*run);
    std::thread encode(std::ref(encoder));

    // A round is over when the encode thread has made its passes and the process
    // thread is done with its input (or either has ended).
    auto awaitRound = [&run] {
        await(run->roundDone, run->encodeEnded);
        if (!run->encodeEnded) await(run->inputDone, run->processEnded);
        run->inputDone.reset();
    };
    auto startRound = [&run] {
        run->inputReady.set();
        run->roundStart.set();
    };

    awaitRound();
    bool roundOpen = false;
    if (!job.stop) {
        startRound();
        roundOpen = true;
    }
    while (roundOpen) {
        const bool stopped = job.stop;
        const bool more = !stopped && feed.next(frame, job.sourceRate, job.outputRate);
        if (!stopped && !more) job.sourceEnded = true;
        const int next = after(run->currentInput);
        if (more) {
            job.decodedCount = feed.sourceFrames();
            run->clockStep[next] = feed.clocked();
            // The decoder already copied the frame out of its own storage into
            // ours; swapping it in saves a second copy of every frame. The old
            // storage becomes the next read's target, which no role names.
            if (frame.type() == CV_8UC3) {
                cv::swap(frame, run->input[next]);
            } else {
                copyAsBgr(frame, run->input[next]);
            }
        }
        // Let the round in flight finish before anything changes hands, also at
        // the end of the source, so its frames reach the encode thread.
        awaitRound();
        if (!more || job.stop) break;
        run->currentInput = next;
        startRound();
    }

    job.setFlag(job.stop, true);
    sleepMs(timing.shutdownMs);
    while (!run->processEnded) {
        run->inputReady.set();
        run->outputDone.set();
        sleepMs(1);
    }
    process.join();
    while (!run->encodeEnded) {
        run->roundStart.set();
        run->outputReady.set();
        sleepMs(1);
    }
    encode.join();
    source.stop();
    // The rows-only conversion may have fallen back to whole frames.
    if (direct && !direct->convertingRowsOnly()) job.conversionUsed = FrameConversion::Whole;
    reader->release();
    run.reset();

    if (WindowPort* w = windowOf(job)) w->sendStop();
    job.running = false;
    job.mode = RunMode::Idle;
    return 0;
}
