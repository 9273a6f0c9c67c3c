#pragma once
// A window without a screen, for the tests. It records
// every call a run makes, from any thread, and lets the caller read the
// resulting control states or wait until they reach a condition.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/window_port.h"

// One call as the window received it.
struct WindowCall {
    enum class Kind {
        Enable,
        SetText,
        ProgressRange,
        ProgressPos,
        MarqueeStyle,
        MarqueeAnimation,
        Repaint,
        Stop,
        RunFailed,
    };
    Kind kind = Kind::Enable;
    ControlId id = ControlId::ProgressBar;  // Enable and SetText; the bar otherwise
    int first = 0;                          // enabled, low end, position, style on, animation on
    int second = 0;                         // high end, animation interval
    std::string text;
    RunFailure failure = RunFailure::None;
};

// What the window shows after the calls so far.
struct WindowState {
    std::map<ControlId, bool> enabled;  // controls never enabled or disabled are absent
    std::map<ControlId, std::string> texts;
    int progressLow = 0;
    int progressHigh = 0;
    int progressPos = 0;
    bool marqueeStyle = false;
    bool marqueeAnimating = false;
    int marqueeIntervalMs = 0;
    int repaintCount = 0;
    int stopCount = 0;
    std::vector<RunFailure> failures;
    std::vector<WindowCall> calls;  // in order; empty when the log is off

    // False for a control that was never enabled.
    bool isEnabled(ControlId id) const;
    std::string text(ControlId id) const;
};

class HeadlessWindow : public WindowPort {
public:
    // A long command-line run makes calls for every frame; it can turn the
    // call log off and keep only the state.
    explicit HeadlessWindow(bool logCalls = true) : logCalls_(logCalls) {}

    void enableControl(ControlId id, bool enabled) override;
    void setControlText(ControlId id, const std::string& text) override;
    // Recorded as the window's text for the Start button.
    void setStartCaption(StartCaption caption) override;
    void setProgressRange(int low, int high) override;
    void setProgressPos(int pos) override;
    void setMarqueeStyle(bool on) override;
    void setMarqueeAnimation(bool on, int intervalMs) override;
    void repaintPanes() override;
    void sendStop() override;
    void runFailed(RunFailure failure) override;

    // Run on the calling thread, outside the window's lock, after the call is
    // recorded: a synchronous repaint or Stop returns only when they have. The
    // Stop handler may call back into the window.
    void onRepaint(std::function<void()> handler);
    void onStop(std::function<void()> handler);

    WindowState state() const;
    // Forgets every call and state, keeping the handlers.
    void clear();

    // Blocks until pred(state) holds or the timeout passes; returns whether it holds.
    bool waitUntil(const std::function<bool(const WindowState&)>& pred,
                   std::chrono::milliseconds timeout) const;

private:
    void record(WindowCall call);

    const bool logCalls_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    WindowState state_;
    std::function<void()> repaintHandler_;
    std::function<void()> stopHandler_;
};
