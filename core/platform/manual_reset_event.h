#pragma once
// An event that stays set until someone resets it; a waiter resets it itself
// after its wait returns.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class ManualResetEvent {
public:
    void set() {
        {
            std::lock_guard lock(mutex_);
            set_ = true;
        }
        cv_.notify_all();
    }
    void reset() {
        std::lock_guard lock(mutex_);
        set_ = false;
    }
    void wait() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return set_; });
    }
    // True when the event was set within the time.
    bool waitFor(uint32_t ms) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return set_; });
    }
    // Waits for the event, then resets it, in one step.
    void waitAndReset() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return set_; });
        set_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool set_ = false;
};
