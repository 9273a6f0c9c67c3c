#pragma once
// The record through which the window and the three pipeline threads share a
// run. Flags, counts and rates are atomics; texts and params are exchanged whole.
#include <atomic>
#include <cstdint>
#include <string>

#include "core/fit_mode.h"
#include "core/output_params.h"
#include "core/pane_images.h"
#include "core/platform/flag_signal.h"
#include "core/platform/shared_value.h"
#include "core/platform/window_port.h"

enum class RunMode : int { Idle = 0, Preview = 1, ConvertAppend = 4, ConvertNew = 5 };

struct ConvertJob {
    std::atomic<bool> paused{false};
    std::atomic<bool> stepRequested{false};
    std::atomic<bool> resumeRequested{false};
    std::atomic<RunMode> mode{RunMode::Idle};
    std::atomic<int32_t> frameCount{0};
    std::atomic<bool> showInput{false};
    std::atomic<bool> inputEveryTenth{false};
    std::atomic<FitMode> inputFit{FitMode::AutoFit};
    std::atomic<bool> showOutput{false};
    std::atomic<bool> outputEveryTenth{false};
    std::atomic<FitMode> outputFit{FitMode::AutoFit};
    // inputPreview and outputPreview: the window's pane images, both behind one lock.
    std::atomic<PaneImages*> panes{nullptr};
    SharedValue<std::string> sourcePath;  // UTF-8
    SharedValue<std::string> outputPath;  // UTF-8
    SharedValue<std::string> outputType;  // extension without its dot
    SharedValue<OutputParams> params;
    std::atomic<bool> running{false};
    std::atomic<bool> cropEnabled{false};
    std::atomic<bool> stop{false};
    std::atomic<WindowPort*> window{nullptr};
    std::atomic<uint32_t> cropX{0}, cropY{0}, cropWidth{0}, cropHeight{0};
    std::atomic<double> sourceRate{0.0};
    std::atomic<double> captureRate{0.0};
    std::atomic<double> outputRate{0.0};
    std::atomic<uint32_t> startFrame{0};
    std::atomic<uint32_t> endFrame{0};
    std::atomic<uint32_t> startOut{0};
    std::atomic<uint32_t> endOut{0};
    // The range has no end (endOut then only feeds the progress and status).
    std::atomic<bool> rangeOpen{true};
    std::atomic<uint32_t> decodedCount{0};
    std::atomic<uint32_t> skippedCount{0};
    std::atomic<uint32_t> repeatedCount{0};
    std::atomic<uint32_t> inputCount{0};
    std::atomic<uint32_t> outputCount{0};
    std::atomic<uint32_t> writtenCount{0};
    std::atomic<uint32_t> elapsedMs{0};
    std::atomic<bool> moreOutputs{false};
    std::atomic<bool> encodeBusy{false};
    std::atomic<bool> processBusy{false};
    std::atomic<bool> skipNext{false};
    SharedValue<std::string> statusText;
    // Why the latest run ended without doing its work; cleared when a run starts.
    std::atomic<RunFailure> failure{RunFailure::None};
    // The latest run's source gave out on its own rather than at a Stop or the
    // range's end; cleared when a run starts.
    std::atomic<bool> sourceEnded{false};
    // Notified whenever paused, stepRequested, resumeRequested or stop changes, so
    // the paused encode thread sleeps instead of spinning.
    FlagSignal control;

    // Sets a control flag and wakes the paused encode thread.
    void setFlag(std::atomic<bool>& flag, bool value) {
        flag = value;
        control.notify();
    }
};

// The program's one job; functions take a job by reference so tests make their own.
ConvertJob& globalJob();
