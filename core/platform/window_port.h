#pragma once
// The one way a run reaches a window. The Qt window marshals these onto its own
// thread; a headless implementation serves the tests and the command line.
#include <string>

// Controls a run touches, by their dialog ids.
enum class ControlId : int {
    PreviewButton = 1008,
    ProgressBar = 1004,
    StatusLabel = 1005,
    StartButton = 1036,
    PauseStepButton = 1037,
    StopButton = 1038,
};

// Why a run ended without doing its work, so the window can say so.
enum class RunFailure : int {
    None = 0,
    SourceUnreadable,   // the source could not be opened
    NoFirstFrame,       // the source opened but yielded no frame
    OutputUnopenable,   // the head step could not open the output file
    OutputWriteFailed,  // a frame or the tail could not be written completely
};

// What the Start button says: it starts a run, or continues a paused one. The
// window has the words.
enum class StartCaption { Start, Continue };

class WindowPort {
public:
    virtual ~WindowPort() = default;

    // Any thread; takes effect without waiting for the window.
    virtual void enableControl(ControlId id, bool enabled) = 0;
    virtual void setControlText(ControlId id, const std::string& text) = 0;
    virtual void setStartCaption(StartCaption caption) = 0;
    virtual void setProgressRange(int low, int high) = 0;  // both 16-bit values
    virtual void setProgressPos(int pos) = 0;
    virtual void setMarqueeStyle(bool on) = 0;
    virtual void setMarqueeAnimation(bool on, int intervalMs) = 0;

    // Synchronous: the panes are drawn before this returns.
    virtual void repaintPanes() = 0;
    // Synchronous: the window has handled its Stop command before this returns.
    virtual void sendStop() = 0;
    // A run ended without doing its work; called before the run's last window call.
    virtual void runFailed(RunFailure failure) = 0;
};
