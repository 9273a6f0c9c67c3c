#pragma once
// A run observer for the tests: it records every event a run sends, from any
// thread, and lets the caller wait until the record reaches a condition.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "core/run_observer.h"

enum class RunEvent { Started, Frame, Paused, Stepped, Continued, Failed, Ended };

struct RunRecord {
    std::vector<RunEvent> events;  // in order
    std::vector<RunStart> starts;
    std::vector<RunFailure> failures;
    std::vector<RunProgress> frames;
    int repaints = 0;  // frames after which the panes had changed

    size_t count(RunEvent event) const;
};

class RecordingObserver : public RunObserver {
public:
    void runStarted(const RunStart& start) override;
    void frameHandled(const RunProgress& progress, bool panesChanged) override;
    void runPaused() override;
    void runStepped() override;
    void runContinued() override;
    void runFailed(RunFailure failure) override;
    void runEnded() override;

    // Run on the run's thread after a frame is recorded, as a window paints:
    // the run goes on only when it returns.
    void onFrame(std::function<void(bool panesChanged)> handler);

    RunRecord record() const;
    // Blocks until pred holds or the timeout passes; whether it holds.
    bool waitUntil(const std::function<bool(const RunRecord&)>& pred,
                   std::chrono::milliseconds timeout) const;

private:
    template <typename Fn>
    void change(Fn fn);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    RunRecord record_;
    std::function<void(bool)> frameHandler_;
};
