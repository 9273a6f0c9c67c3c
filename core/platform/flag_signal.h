#pragma once
// Wakes a thread that waits for the job's control flags (paused, stepRequested,
// stop, resumeRequested) to change. Whoever changes one of those flags calls
// notify(); the waiter re-tests its condition under the lock, so no wake is lost.
#include <condition_variable>
#include <mutex>

class FlagSignal {
public:
    void notify() {
        { std::lock_guard lock(mutex_); }
        cv_.notify_all();
    }
    template <typename Pred>
    void waitUntil(Pred pred) {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, pred);
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
};
