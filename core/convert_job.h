#pragma once
// The record through which the window and the three pipeline threads share a
// run. Flags, counts and rates are atomics; texts and params are exchanged whole.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "core/pane_images.h"
#include "core/platform/flag_signal.h"
#include "core/platform/shared_value.h"
#include "core/run_observer.h"
#include "core/run_spec.h"
#include "encode/output_writer.h"
#include "types/problem.h"
#include "encode/run_files.h"
#include "types/c_array_style.h"
#include "types/crop_rect.h"
#include "types/fit_mode.h"
#include "types/output_file.h"
#include "types/output_params.h"
#include "types/run_mode.h"
#include "types/source_decoder.h"

struct ConvertJob {
    // ---- Run control: set by the window (and the run itself), read by the threads.
    std::atomic<RunMode> mode{RunMode::Idle};  // what the run does; Idle between runs
    std::atomic<bool> running{false};          // the decode thread has the source open
    std::atomic<bool> stop{false};             // end the run as soon as each thread can
    std::atomic<bool> paused{false};           // hold the run between two rounds
    std::atomic<bool> stepRequested{false};    // while paused: run one round, then hold
    std::atomic<bool> resumeRequested{false};  // while paused: run on
    // Why the latest run ended without doing its work; cleared when a run starts.
    std::atomic<RunFailure> failure{RunFailure::None};
    // The latest run's source gave out on its own rather than at a Stop or the
    // range's end; cleared when a run starts.
    std::atomic<bool> sourceEnded{false};
    // The latest run can hold the frames it read to the count the source's
    // header states: the header states one (not a duration times a rate) and
    // the range's start is a known frame number (not found by its time).
    std::atomic<bool> countHeld{false};
    // Of that count, the frames its container marks never to be shown, which
    // the source never gives.
    std::atomic<uint32_t> unshownFrames{0};
    // A stop that abandons the output: the run ends as a failed one and the
    // target is left as it was (the command line's signals). A plain stop
    // lands what was written.
    std::atomic<bool> discardOutput{false};
    // Notified whenever paused, stepRequested, resumeRequested or stop changes, so
    // the paused encode thread sleeps instead of spinning.
    FlagSignal control;

    // ---- Settings, copied in by fillJob. The spec is copied when a run
    // starts; a refill during a run reaches the rest at the next point where
    // a thread reads the value.
    SharedValue<RunSpec> spec;
    SharedValue<OutputParams> params;      // size, rule, algorithm, levels, invert
    std::atomic<bool> cropEnabled{false};  // "修改": the crop below applies
    // In source pixels; replaced whole, so no frame is cut with a mixed crop.
    SharedValue<CropRect> crop;
    std::atomic<double> sourceRate{0.0};   // the rate the user says the source has
    std::atomic<double> outputRate{0.0};   // output frames per second
    std::atomic<uint32_t> startOut{0};     // the range in output frames: startOut ..
    std::atomic<uint32_t> endOut{0};       // .. endOut - 1 (low 32 bits of each)
    // The range has no end (endOut then only feeds the progress and status).
    std::atomic<bool> rangeOpen{true};

    // ---- Progress, written by the threads, read by whoever shows the run.
    std::atomic<uint32_t> decodedCount{0};   // source frames read
    std::atomic<uint32_t> inputCount{0};     // input frames the process thread took
    std::atomic<uint32_t> outputCount{0};    // output frames binarised
    std::atomic<uint32_t> skippedCount{0};   // inputs the rate conversion dropped
    std::atomic<uint32_t> repeatedCount{0};  // extra output frames from one input
    std::atomic<uint32_t> writtenCount{0};   // output frames the encode thread handled
    std::atomic<uint32_t> elapsedMs{0};      // since the process thread's first frame
    // Who decoded the latest run and how its frames were converted; set when
    // the source has opened (the conversion may fall back to Whole later).
    std::atomic<SourceDecoder> decoderUsed{SourceDecoder::Capture};
    std::atomic<FrameConversion> conversionUsed{FrameConversion::Whole};
    // Whether dropped frames were left undecoded, and how many; set at the
    // run's end.
    std::atomic<FrameSkipping> skippingUsed{FrameSkipping::NotAsked};
    std::atomic<uint64_t> undecodedCount{0};
    // What the latest run landed, and why its output failed when it did.
    SharedValue<OutputSummary> outputSummary;
    SharedValue<std::optional<Problem>> outputError;  // why it failed, when it says
    // Set when the run's data would pass OutputFile::maxBytes and was not landed.
    SharedValue<std::optional<OverLimit>> outputOverLimit;

    // ---- Who shows the run: where it reports and shows its frames.
    std::atomic<RunObserver*> observer{nullptr};
    // inputPreview and outputPreview: the window's pane images, both behind one lock.
    std::atomic<PaneImages*> panes{nullptr};
    std::atomic<bool> showInput{false};        // refresh the source pane
    std::atomic<bool> inputEveryTenth{false};  // .. only every tenth frame
    std::atomic<FitMode> inputFit{FitMode::AutoFit};
    std::atomic<bool> showOutput{false};        // refresh the result pane
    std::atomic<bool> outputEveryTenth{false};  // .. only every tenth frame
    std::atomic<FitMode> outputFit{FitMode::AutoFit};

    // Sets a control flag and wakes the paused encode thread.
    void setFlag(std::atomic<bool>& flag, bool value) {
        flag = value;
        control.notify();
    }
};

// The file a run of spec writes, as the job's mode, params and rate say.
OutputFile outputFileFor(const RunSpec& spec, const ConvertJob& job);

// The files a run of spec reads (the source, every picture of a sequence)
// and writes (encode/run_files.h); a front end adds what it reads or writes
// itself.
RunFiles runFilesFor(const RunSpec& spec, const ConvertJob& job);
// The files reading the source at path reads: it, or every picture of a
// numbered sequence.
void addSourceFiles(RunFiles& files, const std::string& path);
