#pragma once
// Wakes the run's threads when something they wait for changes: the job's
// control flags (paused, stepRequested, stop, resumeRequested), and the
// hand-offs between the stages (hand_off.h), which share this one lock, so a
// Stop wakes a thread wherever it waits. Whoever changes what a waiter tests
// calls notify(); the waiter re-tests its condition under the lock, so no wake
// is lost.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class FlagSignal {
public:
    void notify() {
        { std::lock_guard lock(mutex_); }
        cv_.notify_all();
    }
    // pred runs under the lock, and may change what the lock guards.
    template <typename Pred>
    void waitUntil(Pred pred) {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, pred);
    }
    // As waitUntil, for at most ms; pred's last result.
    template <typename Pred>
    bool waitUntilFor(uint32_t ms, Pred pred) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::milliseconds(ms), pred);
    }
    template <typename Fn>
    void locked(Fn fn) {
        std::lock_guard lock(mutex_);
        fn();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
};
