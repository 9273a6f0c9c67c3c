/*
 * Collects a run's events in one record that tests read from another thread. Each handler edits it
 * through a shared helper that locks the mutex, then wakes any waiter. A frame event also calls a
 * test's handler, after the frame is stored and the lock is gone. Readers get a copy, not a
 * reference.
 */
#include "tests/support/recording_observer.h"

#include <algorithm>

size_t RunRecord::count(RunEvent event) const {
    return static_cast<size_t>(std::count(events.begin(), events.end(), event));
}

template <typename Fn>
void RecordingObserver::change(Fn fn) {
    {
        std::lock_guard lock(mutex_);
        fn(record_);
    }
    // Notified after the lock is released, so a woken waiter can take the mutex at once.
    changed_.notify_all();
}

void RecordingObserver::runStarted(const RunStart& start) {
    change([&](RunRecord& r) {
        r.events.push_back(RunEvent::Started);
        r.starts.push_back(start);
    });
}

void RecordingObserver::frameHandled(const RunProgress& progress, bool panesChanged) {
    change([&](RunRecord& r) {
        r.events.push_back(RunEvent::Frame);
        r.frames.push_back(progress);
        // The bool adds 1 or 0, so only frames that changed the panes count.
        r.repaints += panesChanged;
    });
    std::function<void(bool)> handler;
    {
        std::lock_guard lock(mutex_);
        handler = frameHandler_;
    }
    // Called on a copy and without the mutex, so the handler may call record() or replace itself
    // through onFrame() without deadlock.
    if (handler) handler(panesChanged);
}

void RecordingObserver::runPaused() {
    change([](RunRecord& r) { r.events.push_back(RunEvent::Paused); });
}

void RecordingObserver::runStepped() {
    change([](RunRecord& r) { r.events.push_back(RunEvent::Stepped); });
}

void RecordingObserver::runContinued() {
    change([](RunRecord& r) { r.events.push_back(RunEvent::Continued); });
}

void RecordingObserver::runFailed(RunFailure failure) {
    change([&](RunRecord& r) {
        r.events.push_back(RunEvent::Failed);
        r.failures.push_back(failure);
    });
}

void RecordingObserver::runEnded() {
    change([](RunRecord& r) { r.events.push_back(RunEvent::Ended); });
}

void RecordingObserver::onFrame(std::function<void(bool)> handler) {
    std::lock_guard lock(mutex_);
    frameHandler_ = std::move(handler);
}

RunRecord RecordingObserver::record() const {
    std::lock_guard lock(mutex_);
    return record_;
}

bool RecordingObserver::waitUntil(const std::function<bool(const RunRecord&)>& pred,
                                  std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // pred runs with the mutex held, so it must not call back into this observer.
    return changed_.wait_for(lock, timeout, [&] { return pred(record_); });
}
