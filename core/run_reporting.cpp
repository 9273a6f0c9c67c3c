#include "core/run_reporting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kMarqueeIntervalMs = 20;

bool isConversion(RunMode mode) {
    return mode == RunMode::ConvertNew || mode == RunMode::ConvertAppend;
}

// Output frames as seconds. A rate that gives no finite quotient shows 0.
double seconds(uint32_t outputFrames, double outputRate) {
    if (!std::isfinite(outputRate) || outputRate <= 0.0) return 0.0;
    const double s = outputFrames / outputRate;
    return std::isfinite(s) ? s : 0.0;
}

}  // namespace

void prepareWindow(ConvertJob& job) {
    WindowPort* window = job.window;
    if (window == nullptr) return;
    window->enableControl(ControlId::PreviewButton, false);
    window->enableControl(ControlId::StartButton, false);
    window->setStartCaption(StartCaption::Continue);
    window->enableControl(ControlId::StopButton, true);
    window->enableControl(ControlId::PauseStepButton, true);

    window->setProgressPos(0);
    const int32_t frameCount = job.frameCount;
    if (frameCount != 0 && frameCount != -1) {
        window->setMarqueeStyle(false);
        // The bar's range holds two 16-bit ends; longer ranges keep their low bits.
        window->setProgressRange(static_cast<int>(job.startOut & 0xFFFFu),
                                 static_cast<int>(job.endOut & 0xFFFFu));
    } else {
        window->setMarqueeStyle(true);
        window->setMarqueeAnimation(true, kMarqueeIntervalMs);
    }
}

void pauseBetweenRounds(ConvertJob& job) {
    WindowPort* window = job.window;
    while (job.paused) {
        if (window != nullptr) {
            window->enableControl(ControlId::StartButton, true);  // reads Continue
            window->setMarqueeAnimation(false, kMarqueeIntervalMs);
        }
        job.control.waitUntil([&] { return !job.paused || job.stepRequested || job.stop; });
        if (job.stepRequested || job.stop) {
            job.setFlag(job.stepRequested, false);
            if (window != nullptr) {
                window->enableControl(ControlId::StartButton, false);
                if (isConversion(job.mode)) {
                    window->setMarqueeAnimation(true, kMarqueeIntervalMs);
                }
            }
            break;
        }
        // Continued; a pause pressed again meanwhile holds the run once more.
    }
    if (job.resumeRequested) {
        if (window != nullptr) window->enableControl(ControlId::StartButton, false);
        job.setFlag(job.resumeRequested, false);
    }
}

void restoreWindow(ConvertJob& job) {
    WindowPort* window = job.window;
    if (window == nullptr) return;
    window->setStartCaption(StartCaption::Start);
    window->setMarqueeAnimation(false, kMarqueeIntervalMs);
    window->enableControl(ControlId::StartButton, true);
    window->enableControl(ControlId::StopButton, false);
    window->enableControl(ControlId::PauseStepButton, false);
}

std::string formatStatus(ConvertJob& job) {
    // Each count is read once: the text is measured and then printed from the
    // same values while the other threads keep counting.
    const unsigned decodedCount = job.decodedCount;
    const unsigned inputCount = job.inputCount;
    const unsigned skippedCount = job.skippedCount;
    const unsigned repeatedCount = job.repeatedCount;
    const unsigned writtenCount = job.writtenCount;
    const uint32_t outputCount = job.outputCount;
    const uint32_t elapsedMs = job.elapsedMs;
    const uint32_t startOut = job.startOut;
    const uint32_t endOut = job.endOut;
    const double outputRate = job.outputRate;
    // No time has passed yet: no rate to show rather than "inf" or "nan".
    const double framesPerSecond =
        elapsedMs == 0 ? 0.0 : outputCount / static_cast<double>(elapsedMs) * 1000.0;
    const uint32_t wholeSeconds = elapsedMs / 1000u;

    const char* format =
        job.mode == RunMode::Preview
            ? "预览中...\t\t\t %1.2fFPS\t\t%u/%u-%u+%u/%u/%u/%u\t\t%1.3fs/%1.3fs\t\t%02u:%02u"
            : "转换中...\t\t\t %1.2fFPS\t\t%u/%u-%u+%u/%u/%u/%u\t\t%1.3fs/%1.3fs\t\t%02u:%02u";
    // Positions are output-frame numbers, so they turn into seconds at the
    // output rate, whatever rate the source runs at.
    const double position = seconds(startOut + outputCount, outputRate);
    const double end = seconds(endOut, outputRate);
    const auto print = [&](char* out, size_t size) {
        return std::snprintf(out, size, format, framesPerSecond, decodedCount, inputCount,
                             skippedCount, repeatedCount, unsigned{outputCount}, writtenCount,
                             unsigned{endOut - startOut}, position, end,
                             unsigned{wholeSeconds / 60u}, unsigned{wholeSeconds % 60u});
    };
    std::string status(static_cast<size_t>(print(nullptr, 0)), '\0');
    print(status.data(), status.size() + 1);
    job.statusText.store(status);
    return status;
}

std::optional<uint32_t> earlySourceEnd(const ConvertJob& job) {
    const int32_t promised = job.frameCount;
    if (!job.sourceEnded || promised <= 0) return std::nullopt;
    const auto header = static_cast<uint32_t>(promised);
    // The job's end frame is the largest one when the range has none.
    const uint32_t wanted = std::min(header, job.endFrame.load());
    const uint32_t reached = job.startFrame + job.decodedCount;
    if (reached >= wanted) return std::nullopt;
    return reached;
}
