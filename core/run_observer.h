#pragma once
// What a run tells whoever shows it: the window, the command line, a test.
// The run says what happened; how it looks (buttons, a progress bar, a status
// line, words) is the observer's. Every call comes from a run thread; each
// default does nothing, so an observer takes only what it shows.
#include <cstdint>

#include "types/run_mode.h"

// Why a run ended without doing its work.
enum class RunFailure : int {
    None = 0,
    SourceUnreadable,   // the source could not be opened
    NoFirstFrame,       // the source opened but yielded no frame
    OutputUnopenable,   // the output could not be opened
    OutputWriteFailed,  // a frame or the tail could not be written completely
    OutputClosed,       // the reader of the pipe written to closed it before the end
};

struct RunStart {
    RunMode mode = RunMode::Idle;
    bool lengthKnown = false;  // the source says how many frames it has
    uint32_t startOut = 0;     // the range in output frames: startOut ..
    uint32_t endOut = 0;       // .. endOut - 1
};

// The counters after a frame, read once, so a status made of them adds up.
struct RunProgress {
    RunMode mode = RunMode::Idle;
    uint32_t decoded = 0;   // source frames read
    uint32_t inputs = 0;    // input frames taken
    uint32_t skipped = 0;   // inputs the rate conversion dropped
    uint32_t repeated = 0;  // extra output frames from one input
    uint32_t outputs = 0;   // output frames binarised
    uint32_t written = 0;   // output frames handled
    uint32_t elapsedMs = 0;
    uint32_t startOut = 0, endOut = 0;
    double outputRate = 0;
};

class RunObserver {
public:
    virtual ~RunObserver() = default;

    // The frames begin to flow.
    virtual void runStarted(const RunStart&) {}
    // Asked before a frame that would change the panes is placed in them:
    // whether they would be drawn now. A frame passed over is not placed; the
    // latest one is placed with the next frame that is, or before the run
    // pauses or ends (the observer then draws it in runPaused, runEnded).
    virtual bool panesDue() { return true; }
    // A frame was handled. Synchronous when panesChanged: the panes are drawn
    // before this returns, as the run reuses their images.
    virtual void frameHandled(const RunProgress&, bool /*panesChanged*/) {}
    // Held between two rounds.
    virtual void runPaused() {}
    // A Step (or a Stop) lets a paused run take one round.
    virtual void runStepped() {}
    // A Continue was taken.
    virtual void runContinued() {}
    // The run ends without having done its work; before runEnded.
    virtual void runFailed(RunFailure) {}
    // Last call of every run, also of one that never started. Synchronous:
    // the observer has taken the end before this returns.
    virtual void runEnded() {}
};
