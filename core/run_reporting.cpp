/*
 * Turns a job's state into what an observer is told, and derives figures about the run's length
 * from its settings. The pause is the one part that blocks: it waits on the job's control and
 * consumes the step and resume requests. The rest computes values without changing the job.
 */
#include "core/run_reporting.h"

#include <algorithm>
#include <cmath>

#include "core/fill_job.h"
#include "encode/player_sketch.h"

RunStart startOf(const RunSpec& spec, const ConvertJob& job) {
    const int32_t frameCount = spec.frameCount;
    return {job.mode, frameCount != 0 && frameCount != -1, job.startOut, job.endOut};
}

RunProgress progressOf(const ConvertJob& job) {
    RunProgress p;
    p.mode = job.mode;
    p.decoded = job.decodedCount;
    p.inputs = job.inputCount;
    p.skipped = job.skippedCount;
    p.repeated = job.repeatedCount;
    p.outputs = job.outputCount;
    p.written = job.writtenCount;
    p.elapsedMs = job.elapsedMs;
    p.startOut = job.startOut;
    p.endOut = job.endOut;
    p.outputRate = job.outputRate;
    return p;
}

void pauseBetweenRounds(ConvertJob& job, const std::function<void()>& beforeHold) {
    RunObserver* observer = job.observer;
    // The loop rechecks the flag because a wake-up by Continue may be followed by a new pause
    // before this thread runs.
    while (job.paused) {
        if (beforeHold) beforeHold();
        if (observer != nullptr) observer->runPaused();
        job.control.waitUntil([&] { return !job.paused || job.stepRequested || job.stop; });
        if (job.stepRequested || job.stop) {
            // Clearing the request makes a step worth one round: paused stays set, so the next
            // call holds again.
            job.setFlag(job.stepRequested, false);
            if (observer != nullptr) observer->runStepped();
            break;
        }
        // Continued; a pause pressed again meanwhile holds the run once more.
    }
    if (job.resumeRequested) {
        if (observer != nullptr) observer->runContinued();
        job.setFlag(job.resumeRequested, false);
    }
}

std::optional<uint32_t> earlySourceEnd(const ConvertJob& job) {
    const RunSpec spec = job.spec.load();
    const int32_t promised = spec.frameCount;
    if (!job.sourceEnded || promised <= 0 || !job.countHeld) return std::nullopt;
    // Frames the container marks never to be shown are none the source owes.
    const auto counted = static_cast<uint32_t>(promised);
    const uint32_t unshown = job.unshownFrames;
    // The min keeps the unsigned subtraction from wrapping: 5 counted with 8 unshown gives 0.
    const uint32_t header = counted - std::min(counted, unshown);
    // The job's end frame is the largest one when the range has none.
    const uint32_t wanted = std::min(header, spec.endFrame);
    // Decoding starts at the range's first frame: start 100 with 40 decoded has reached 140.
    const uint32_t reached = spec.startFrame + job.decodedCount;
    if (reached >= wanted) return std::nullopt;
    return reached;
}

uint32_t expectedOutputs(const WindowSettings& s) {
    const uint32_t end =
        s.endFrame != 0 ? s.endFrame : static_cast<uint32_t>(std::max(0, s.frameCount));
    if (end == 0) return 0;
    const OutputRange r = outputRange(s.startFrame, end, s.sourceRate, outputRateOf(s));
    // An empty or reversed range gives 0 instead of wrapping.
    return r.endOut > r.startOut ? r.endOut - r.startOut : 0;
}

OverLimitFit overLimitFit(const OverLimit& over, double rate, double startSeconds,
                          const StreamStyle& stream) {
    OverLimitFit fit;
    // The rate must not be 0. 100 frames at 30 fps give 3.333 s.
    fit.seconds = std::round(over.framesThatFit / rate * 1000) / 1000;
    fit.end = std::floor((startSeconds + over.framesThatFit / rate) * 1000) / 1000;
    // 30 fps with a limit of 20000 and 30000 bytes gives 20 fps.
    fit.wholeRangeRate = std::floor(rate * double(over.limit) / double(over.bytes) * 100) / 100;
    fit.playerBudget = playerBudgetOf(stream) == over.limit;
    return fit;
}
