#include "core/pipeline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <opencv2/imgproc.hpp>
#include <thread>
#include <utility>

#include "core/frame_feed.h"
#include "core/frame_pool.h"
#include "core/frame_timing.h"
#include "core/frame_workers.h"
#include "core/platform/hand_off.h"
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
#include "source/started_source.h"
#include "source/still_alpha.h"
#include "source/usable_cpus.h"
#include "types/rate.h"

// A run is three threads joined by two bounded hand-offs; one round is one
// input frame.
//
//   decode   reads source frames (FrameFeed over a FrameReader: FFmpeg's
//            libraries directly, or OpenCV's capture when the job asks for
//            it; openReader) and hands each on as an Input. From the second
//            frame on, a fourth thread (ReadAhead) decodes up to three frames
//            ahead, so the decoder never waits for the stages after it;
//   process  crops and scales (or fits) each input and tones it
//            (placeAndTone), decides with needNextInput how many output
//            frames it yields (0, 1 or more), binarises each and hands it on
//            as a Result, then a Result that ends the round;
//   encode   shows and packs every frame, writes it, refreshes the panes, and
//            holds a paused run at the end of a round.
//
//   hand-off   from      to        holds
//   inputs     decode    process   one Input: a source frame, 8-bit BGR
//   results    process   encode    one Result: a binarised frame with the
//                                  params it was made under and the input it
//                                  came from, or the end of a round
//
// Each holds one item, so a paused run stops one round ahead at most, as a
// Step moves it one input on. A frame's pixels are shared, not copied, and
// its buffer is written again only once nothing holds it (FramePool).
//
// Every wait is on the job's FlagSignal, so a Stop wakes it. A stage that
// ends closes what it feeds: the process stage ends when its inputs are closed
// and taken (the source's end) or at a Stop; the encode stage writes every
// frame handed to it before it ends, so a range's last frame is written
// however the run ends.
namespace {

// Frames decoded ahead of the rounds: enough to ride out a slow round (a pane
// repaint, a write) without holding many whole frames.
constexpr size_t kReadAheadFrames = 3;

struct Input {
    SharedFrame image;  // 8-bit BGR
    // A step of the source's clock (FrameFeed), counted one output frame per input.
    bool clockStep = false;
    uint32_t durationUs = 0;  // one output frame per source frame: how long it is shown
};

struct Result {
    SharedFrame frame;  // 0/255; none: the round ends here
    OutputParams params;
    uint32_t number = 0;  // from 1, in the run's order
    SharedFrame input;    // the source frame it came from, for the source pane
    uint32_t durationUs = 0;
    // Packed already, by a frame worker: the bytes, or FrameRefused.
    std::optional<::Result<std::vector<uint8_t>>> bytes;
};

// Buffers kept for reuse: enough for what is in flight between the stages.
constexpr size_t kSpareFrames = 4;
// The source frames a rows-only run converts whole: two before the rows are
// chosen, and the one that proves them.
constexpr uint32_t kWholeFrames = 3;

// Frames are made on worker threads from this many output pixels on: below
// it a frame's work is smaller than handing it to another thread costs.
constexpr uint64_t kWorkerPixels = 640 * 360;
// More workers than this gain nothing beside the decoder's own threads.
constexpr size_t kMostWorkers = 4;

// How many threads make a run's frames beside the process stage; 0: it makes
// them itself. Only a run whose placement and params stay as they start (the
// command line's) is made ahead, as a window's run is paused and edited
// between rounds; a preview paces itself frame by frame.
size_t frameWorkersFor(const ConvertJob& job, const RunSpec& spec) {
    const RunMode mode = job.mode;
    if (!spec.fixedPlacement || (mode != RunMode::ConvertNew && mode != RunMode::ConvertAppend))
        return 0;
    const OutputParams params = job.params.load();
    if (uint64_t(params.outWidth) * params.outHeight < kWorkerPixels) return 0;
    const size_t cpus = static_cast<size_t>(std::max(1, usableCpus()));
    return cpus < 2 ? 0 : std::min(cpus, kMostWorkers);
}

// What the three threads of one run share besides the job.
struct Run {
    Run(ConvertJob& j, RunSpec s, RunTiming t)
        : job(j),
          spec(std::move(s)),
          timing(t),
          workers(frameWorkersFor(j, spec)),
          inputFrames(kSpareFrames + workers),
          outputFrames(kSpareFrames + workers),
          inputs(j.control, 1),
          results(j.control, 1) {}

    ConvertJob& job;
    const RunSpec spec;
    const RunTiming timing;
    const size_t workers;             // frameWorkersFor
    int outWidth = 1, outHeight = 1;  // fixed for the run
    // Before the hand-offs: their items give their buffers back here.
    FramePool inputFrames, outputFrames;
    HandOff<Input> inputs;
    HandOff<Result> results;
};

RunObserver* observerOf(ConvertJob& job) { return job.observer.load(); }

// Decoders hand back gray or four-channel images for some sources; the run
// works on 8-bit BGR throughout. An 8-bit BGR frame is taken as it is (frame
// is left empty, for a buffer of the pool to fill next), any other converted.
cv::Mat takeAsBgr(cv::Mat& frame) {
    if (frame.type() == CV_8UC3) return std::move(frame);
    cv::Mat target;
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
    return target;
}

// Holds a preview to its rate; a Stop ends the wait.
void pace(ConvertJob& job, uint32_t& deadline, uint32_t interval) {
    deadline += interval;
    // Wrap-safe form of "now < deadline" on a 32-bit tick.
    const auto left = [&] { return static_cast<int32_t>(deadline - tickMs()); };
    while (left() > 0 && !job.stop)
        job.control.waitUntilFor(static_cast<uint32_t>(left()), [&] { return job.stop.load(); });
    deadline = tickMs();
}

bool rangeDone(const ConvertJob& job, uint32_t outputCount) {
    return rangeEnded(job.startOut, outputCount, job.endOut, job.rangeOpen);
}

// The process stage's frames, handed on in the run's order: a frame a worker
// makes goes on once it is made and every frame before it has gone.
class InOrder {
public:
    explicit InOrder(Run& run) : run_(run) {
        if (run.workers > 0)
            workers_.emplace(run.workers, cv::Size(run.outWidth, run.outHeight), run.outputFrames,
                             true);
    }

    bool ahead() const { return workers_.has_value(); }

    // A frame made already, or the end of a round. Each returns false once the
    // encode stage has ended.
    bool push(Result result) {
        pending_.push_back({-1, std::move(result)});
        return handOn(false);
    }
    // A frame the next worker makes from task; result has all but the frame.
    bool give(FrameTask task, Result result) {
        const size_t w = next_;
        next_ = (next_ + 1) % workers_->count();
        // Its last frame is the oldest a worker holds: it goes on first.
        while (workers_->holds(w))
            if (!handOnFirst()) return false;
        workers_->give(w, std::move(task));
        pending_.push_back({static_cast<int>(w), std::move(result)});
        return handOn(false);
    }
    // Every frame, waiting for the workers.
    bool finish() { return handOn(true); }

private:
    struct Pending {
        int worker;  // the worker making its frame; -1: made
        Result result;
    };

    bool handOn(bool wait) {
        while (!pending_.empty()) {
            const int w = pending_.front().worker;
            if (!wait && w >= 0 && !workers_->finished(static_cast<size_t>(w))) break;
            if (!handOnFirst()) return false;
        }
        return true;
    }

    // Every frame made is handed on, after a Stop too, so all that were
    // counted are written.
    bool handOnFirst() {
        Pending first = std::move(pending_.front());
        pending_.pop_front();
        if (first.worker >= 0) {
            FrameMade made = workers_->take(static_cast<size_t>(first.worker));
            first.result.frame = std::move(made.frame);
            first.result.bytes = std::move(made.bytes);
        }
        return run_.results.push(std::move(first.result), [] { return false; });
    }

    Run& run_;
    std::deque<Pending> pending_;
    size_t next_ = 0;
    std::optional<FrameWorkers> workers_;  // before the pools they fill end
};

void processThread(Run& run) {
    ConvertJob& job = run.job;
    RateState rates;
    Binariser binariser;  // this thread's alone, so it sees the frames in order
    cv::Mat work(run.outHeight, run.outWidth, CV_8UC3, cv::Scalar::all(0));
    job.outputCount = 0;
    job.skippedCount = 0;
    job.inputCount = 0;
    job.repeatedCount = 0;

    const bool preview = job.mode == RunMode::Preview;
    const uint32_t t0 = tickMs();
    uint32_t deadline = t0;
    const uint32_t interval = preview ? previewIntervalMs(job.outputRate) : 0;
    const auto stopped = [&job] { return job.stop.load(); };
    InOrder order(run);

    Input in;
    while (!job.stop && run.inputs.pop(in, stopped)) {
        const uint32_t inputCount = ++job.inputCount;

        // A step of the source's clock is one output frame: count it at equal rates.
        auto decide = [&](uint32_t inputs, uint32_t outputCount, bool peek) {
            const double outputRate = job.outputRate;
            const double sourceRate = in.clockStep ? outputRate : job.sourceRate.load();
            return needNextInput(rates, inputs, outputCount, sourceRate, outputRate, peek);
        };
        // An input is placed only once it yields a frame: a dropped one (half
        // of them from 60 to 30 fps) is not looked at. One copy of the params
        // serves the placement and the input's first frame; a repeat takes a
        // fresh copy, so a refill still reaches the next frame.
        OutputParams params;
        bool placed = false;
        bool handedOn = true;
        while (!decide(inputCount, job.outputCount, false)) {
            params = job.params.load();
            // A held frame reads the one before it: made here, in order.
            const bool holds = holdsFrames(params);
            Result result;
            result.params = params;
            result.input = in.image;
            result.durationUs = in.durationUs;
            if (order.ahead() && !holds) {
                FrameTask task{in.image, std::nullopt, params, job.outputCount};
                if (job.cropEnabled) task.crop = job.crop.load();
                result.number = ++job.outputCount;
                handedOn = order.give(std::move(task), std::move(result));
            } else {
                if (!placed) {
                    if (job.cropEnabled) {
                        const CropRect crop = job.crop.load();
                        placeAndTone(*in.image, work, &crop, params);
                    } else {
                        placeAndTone(*in.image, work, nullptr, params);
                    }
                    placed = true;
                }
                cv::Mat out;
                run.outputFrames.reuse(out);
                binariser.frame(work, out, job.outputCount, params);
                result.frame = run.outputFrames.share(std::move(out));
                result.number = ++job.outputCount;
                handedOn = order.push(std::move(result));
            }
            job.elapsedMs = tickMs() - t0;
            const uint32_t produced = job.outputCount;
            if (!handedOn) break;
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
        }

        // Look ahead: will the next input be dropped? Only counted; the encode
        // stage learns from the results whether a round has a frame.
        if (decide(inputCount + 1, job.outputCount, true)) ++job.skippedCount;
        if (!handedOn || !order.push(Result{})) break;

        // A range edited during the run may already be behind it.
        if (job.stop || (job.outputCount > 0 && rangeDone(job, job.outputCount))) {
            job.setFlag(job.stop, true);
            break;
        }
    }
    order.finish();
    // At the source's end the run is not stopped here: a paused encode stage
    // still holds it at its last round.
    run.results.close();
}

// The encode thread's side of a run.
class Encoder {
public:
    explicit Encoder(Run& run) : run_(run), job_(run.job) {}

    void operator()() {
        job_.writtenCount = 0;
        if (RunObserver* o = observerOf(job_)) o->runStarted(startOf(run_.spec, job_));
        // The window's first frame comes after a pause of its own.
        if (run_.timing.firstPassMs > 0) {
            job_.control.waitUntilFor(run_.timing.firstPassMs, [this] { return job_.stop.load(); });
        }

        const RunMode mode = job_.mode;
        preview_ = mode == RunMode::Preview;
        writing_ = mode == RunMode::ConvertAppend || mode == RunMode::ConvertNew;
        if (!writing_ || startFile()) {
            // Every result handed on is handled, after a Stop too: the process
            // stage makes no frame more once it sees the Stop.
            Result result;
            while (run_.results.pop(result)) {
                if (result.frame) {
                    handle(result);
                } else if (!job_.stop) {
                    pauseBetweenRounds(job_, [this] { placePassedOver(); });
                }
                result = {};
            }
            placePassedOver();
            if (writer_) endFile();
        }
        finish();
    }

private:
    bool startFile() {
        writer_ = makeOutputWriter(outputFileFor(run_.spec, job_), &job_.stop);
        // Whichever front end started the run: it never writes what it reads.
        if (auto clear = checkRunFiles(runFilesFor(run_.spec, job_), run_.spec.replaceAny);
            !clear) {
            fail(RunFailure::OutputUnopenable, clear.problem());
            return false;
        }
        auto begun = writer_->begin();
        if (begun) return true;
        fail(RunFailure::OutputUnopenable, begun.problem());
        return false;
    }

    // A run that wrote lands its output, a Stop included; a failed run and a
    // stop that abandons the output leave the target as it was.
    void endFile() {
        if (!writing_ || job_.discardOutput) {
            writer_->discard();
        } else if (auto ended = writer_->end(); ended) {
            OutputSummary landed = writer_->summary();
            landed.landed = true;
            job_.outputSummary.store(landed);
        } else {
            job_.outputOverLimit.store(writer_->overLimit());
            fail(writeFailure(), ended.problem());
        }
        writer_.reset();
    }

    RunFailure writeFailure() const {
        return writer_ && writer_->readerGone() ? RunFailure::OutputClosed
                                                : RunFailure::OutputWriteFailed;
    }

    void fail(RunFailure failure, const Problem& why) {
        writing_ = false;
        if (writer_) writer_->discard();
        job_.outputError.store(why);
        job_.failure = failure;
        job_.setFlag(job_.stop, true);
        if (RunObserver* o = observerOf(job_)) o->runFailed(failure);
    }

    void finish() {
        // Their buffers go back to the run's pools, which end before this object.
        waitingInput_.reset();
        waitingOutput_.reset();
        job_.setFlag(job_.stop, true);
        // Nothing more is taken: let a process stage still handing on give up.
        run_.results.close();
    }

    // Whether frame number n refreshes the source pane, and the result pane.
    bool showsSource(uint32_t n) const {
        return preview_ || (job_.showInput && (!job_.inputEveryTenth || n % 10 == 0));
    }
    bool showsResult(uint32_t n) const {
        return preview_ || (job_.showOutput && (!job_.outputEveryTenth || n % 10 == 0));
    }

    // Places the frames waiting for the panes; true when a pane changed.
    bool placeWaiting(PaneImages& panes) {
        const SharedFrame input = std::exchange(waitingInput_, nullptr);
        const SharedFrame output = std::exchange(waitingOutput_, nullptr);
        const cv::Mat* source = input.get();
        if (source != nullptr && job_.cropEnabled) {
            source->copyTo(sourceCopy_);
            const CropRect crop = job_.crop.load();
            dimOutside(sourceCopy_, crop.x, crop.y, crop.width, crop.height);
            source = &sourceCopy_;
        }
        std::lock_guard lock(panes.mutex);
        bool placed = false;
        if (source != nullptr && !panes.input.empty()) {
            fitInto(*source, panes.input, job_.inputFit);
            placed = true;
        }
        if (output) {
            output->copyTo(panes.frame);
            if (!panes.output.empty()) fitInto(*output, panes.output, job_.outputFit);
            placed = true;
        }
        return placed;
    }

    // The frames passed over for the panes, placed before the run holds or
    // ends: the panes then show where it stands.
    void placePassedOver() {
        if (PaneImages* panes = job_.panes; panes && (waitingInput_ || waitingOutput_))
            placeWaiting(*panes);
    }

    void handle(const Result& result) {
        // A frame's panes are placed only when the observer draws them now: a
        // conversion draws at most once a screen refresh, and fitting every
        // source frame into its pane cost a tenth of the run's time. The
        // latest frame passed over waits (its buffers held) for the next draw.
        bool paneTouched = false;
        if (PaneImages* panes = job_.panes) {
            if (showsSource(result.number)) waitingInput_ = result.input;
            if (showsResult(result.number)) waitingOutput_ = result.frame;
            RunObserver* o = observerOf(job_);
            if ((waitingInput_ || waitingOutput_) && (o == nullptr || o->panesDue()))
                paneTouched = placeWaiting(*panes);
        }
        bool handled = true;
        if (!preview_) {
            // After a failed write nothing more reaches the file, so nothing
            // more counts as written.
            handled = writing_;
            if (writing_) {
                // A refused frame is passed over; a failed write ends the run.
                // Packed here unless a frame worker packed it already.
                ::Result<std::vector<uint8_t>> packedHere{std::vector<uint8_t>{}};
                const ::Result<std::vector<uint8_t>>& packed =
                    result.bytes ? *result.bytes
                                 : (packedHere = packForOutput(*result.frame, result.params, turned_));
                const ::Result<void> encoded =
                    packed ? writePacked(*result.frame, *packed, result.number, *writer_,
                                         result.durationUs)
                           : ::Result<void>(packed.problem());
                if (!encoded && encoded.problem().code != ProblemCode::FrameRefused) {
                    fail(writeFailure(), encoded.problem());
                    handled = false;
                }
            }
        }
        if (handled) ++job_.writtenCount;
        if (RunObserver* o = observerOf(job_)) o->frameHandled(progressOf(job_), paneTouched);
    }

    Run& run_;
    ConvertJob& job_;
    bool preview_ = false;
    bool writing_ = false;
    std::unique_ptr<OutputWriter> writer_;
    SharedFrame waitingInput_, waitingOutput_;  // for the panes' next draw
    cv::Mat sourceCopy_;
    cv::Mat turned_;  // a frame turned to its scan's corner, kept from frame to frame
};

// Opens the run's source and sets it to the range's start, the frame on
// screen at seekMs (0 included: the capture was always set, and that changes
// what some streams give). The capture takes a source the direct reader
// refuses. direct is the reader when it is the direct one.
std::unique_ptr<StartedSource> openReader(ConvertJob& job, const RunSpec& spec, double seekMs,
                                          FfmpegReader*& direct) {
    const std::string& path = spec.sourcePath;
    direct = nullptr;
    if (spec.decoder == SourceDecoder::Direct) {
        auto reader = std::make_unique<FfmpegReader>();
        if (reader->open(path)) {
            direct = reader.get();
            job.decoderUsed = SourceDecoder::Direct;
            return std::make_unique<StartedSource>(std::move(reader), seekMs);
        }
    }
    std::unique_ptr<SourceReader> capture = openCapture(path);
    if (!capture) return nullptr;
    job.decoderUsed = SourceDecoder::Capture;
    return std::make_unique<StartedSource>(std::move(capture), seekMs);
}

// Lets the direct reader convert and hand over only the pixels the process
// thread reads (whole rows of them, or for a frame turned a quarter, the
// columns' pixels in those rows), when the job promises a fixed placement and
// no pane shows the source, and the first frame proves them.
void convertOnlyPlacedRows(ConvertJob& job, const RunSpec& spec, FfmpegReader* direct,
                           const cv::Mat& first, cv::Size out) {
    job.conversionUsed = FrameConversion::Whole;
    if (!direct || !spec.fixedPlacement || job.panes.load() != nullptr) return;
    const OutputParams params = job.params.load();
    const CropRect crop = job.crop.load();
    const CropRect* placed = job.cropEnabled ? &crop : nullptr;
    const auto fit = static_cast<OutputFit>(params.fit);
    const auto bar = static_cast<uint8_t>(std::clamp(params.barLevel, 0, 255));
    std::vector<bool> rows = placementRows(first.size(), out, placed, fit);
    std::vector<bool> columns = placementColumns(first.size(), out, placed, fit);
    if (!placementReadsOnly(first, rows, columns, out, placed, fit, bar)) {
        columns.clear();
        if (!placementReadsOnly(first, rows, columns, out, placed, fit, bar)) return;
    }
    if (direct->convertOnly(rows, columns)) job.conversionUsed = FrameConversion::RowsOnly;
}

// Lets the direct reader leave undecoded the source frames the rate
// conversion drops, where no frame kept is predicted from them: only for a
// run whose rates stay as they start, that writes its frames, and whose
// frames pass one by one (a clocked feed takes frames by time, not by count).
void skipDroppedFrames(ConvertJob& job, const RunSpec& spec, FfmpegReader* direct,
                       const StartedSource& reader, const FrameFeed& feed) {
    job.skippingUsed = FrameSkipping::NotAsked;
    job.undecodedCount = 0;
    const RunMode mode = job.mode;
    const double sourceRate = job.sourceRate, outputRate = job.outputRate;
    if (!spec.fixedRates || spec.rateSource || feed.clocked() ||
        (mode != RunMode::ConvertNew && mode != RunMode::ConvertAppend) || !usableRate(sourceRate) ||
        !usableRate(outputRate) || !(outputRate < sourceRate))
        return;
    if (!direct) {
        job.skippingUsed = FrameSkipping::Codec;
        return;
    }
    // The reader's next frame is the input after those the feed and the
    // start's search have read.
    const uint64_t firstInput = uint64_t(feed.framesRead()) + reader.held() + 1;
    auto forecast = std::make_shared<RateForecast>(sourceRate, outputRate);
    job.skippingUsed = direct->skipUnwanted([forecast, firstInput](uint64_t k) {
        const uint64_t input = firstInput + k;
        return input > UINT32_MAX || forecast->yields(static_cast<uint32_t>(input));
    });
}

// Ends a run that never got going: its observer learns why.
void endBeforeStart(ConvertJob& job, RunFailure failure) {
    job.failure = failure;
    if (RunObserver* o = observerOf(job)) {
        o->runFailed(failure);
        o->runEnded();
    }
    job.running = false;
    job.mode = RunMode::Idle;
}

}  // namespace

void decodeThread(ConvertJob& job, RunTiming timing) {
    job.failure = RunFailure::None;
    job.outputSummary.store({});
    job.outputError.store({});
    job.outputOverLimit.store({});
    job.sourceEnded = false;
    job.countHeld = false;
    job.unshownFrames = 0;
    job.conversionUsed = FrameConversion::Whole;
    const RunSpec spec = job.spec.load();
    FfmpegReader* direct = nullptr;
    const double seekMs = seekPositionMs(spec.startFrame, spec.captureRate);
    std::unique_ptr<StartedSource> reader = openReader(job, spec, seekMs, direct);
    if (!reader) {
        endBeforeStart(job, RunFailure::SourceUnreadable);
        return;
    }
    job.running = true;
    job.countHeld = reader->timing().countStated && !reader->soughtByTime();
    job.unshownFrames = reader->timing().unshownFrames;
    // The rate the reader reports, where it reports one, times the frames.
    const double reported = rateProperty(reader->rate());
    cv::Mat frame;
    ReadAhead source(*reader, kReadAheadFrames);
    FrameFeed feed(source, reported > 0 ? reported : spec.captureRate, seekMs, spec.rateSource);
    const auto shown = [&] { return spec.rateSource ? feed.shownUs(job.sourceRate) : 0u; };
    if (!feed.first(frame)) {
        reader->release();
        endBeforeStart(job, RunFailure::NoFirstFrame);
        return;
    }
    job.decodedCount = 1;
    // A still with alpha lies on its background (white unless asked otherwise).
    compositeStillAlpha(spec.sourcePath, static_cast<uint32_t>(std::max(0, spec.frameCount)), frame,
                        spec.stillBackground);

    auto run = std::make_unique<Run>(job, spec, timing);
    const OutputParams params = job.params.load();
    run->outWidth = static_cast<int>(std::max(1u, params.outWidth));
    run->outHeight = static_cast<int>(std::max(1u, params.outHeight));
    cv::Mat firstImage = takeAsBgr(frame);
    convertOnlyPlacedRows(job, spec, direct, firstImage, {run->outWidth, run->outHeight});
    // The frames read before the placed rows are proved (the first two) and
    // the one that proves them are converted whole, every page written: kept
    // in the pool, their buffers would stay that large for the run, where a
    // frame converted in its placed rows only touches those rows' pages. They
    // are let go instead. At 4K that is 25 MB a frame.
    const bool rowsOnly = job.conversionUsed == FrameConversion::RowsOnly;
    uint32_t handedOn = 0;
    const auto shareInput = [&](cv::Mat image) {
        return rowsOnly && handedOn++ < kWholeFrames
                   ? std::make_shared<const cv::Mat>(std::move(image))
                   : run->inputFrames.share(std::move(image));
    };
    Input first{shareInput(std::move(firstImage)), feed.clocked(), shown()};
    skipDroppedFrames(job, spec, direct, *reader, feed);
    // The reader is set up: from here on it decodes while the stages go on.
    source.start();

    std::thread process(processThread, std::ref(*run));
    Encoder encoder(*run);
    std::thread encode(std::ref(encoder));

    const auto stopped = [&job] { return job.stop.load(); };
    bool more = run->inputs.push(std::move(first), stopped);
    while (more && !job.stop) {
        // The decoder copies each frame out of its own storage into ours; a
        // buffer the stages have let go of takes the next one.
        if (frame.empty()) run->inputFrames.reuse(frame);
        const bool got = feed.next(frame, job.sourceRate, job.outputRate);
        // Counted also at the end: a clocked feed may read the last frame on
        // the step that finds the source over.
        job.decodedCount = feed.sourceFrames();
        if (!got) {
            if (!job.stop) job.sourceEnded = true;
            break;
        }
        Input next{shareInput(takeAsBgr(frame)), feed.clocked(), shown()};
        more = run->inputs.push(std::move(next), stopped);
    }
    run->inputs.close();

    process.join();
    encode.join();
    source.stop();
    // The rows-only conversion may have fallen back to whole frames.
    if (direct && !direct->convertingRowsOnly()) job.conversionUsed = FrameConversion::Whole;
    if (direct && job.skippingUsed == FrameSkipping::Skipping) {
        job.skippingUsed = direct->skipping();
        job.undecodedCount = direct->skippedPackets();
    }
    reader->release();
    run.reset();

    if (RunObserver* o = observerOf(job)) o->runEnded();
    job.running = false;
    job.mode = RunMode::Idle;
}
