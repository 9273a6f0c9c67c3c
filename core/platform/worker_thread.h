#pragma once
// A joinable thread that is always joined: by join(), or at the latest when the
// object goes away, so no run outlives the job or the window it refers to.
#include <atomic>
#include <functional>
#include <thread>

class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    ~WorkerThread() { join(); }

    // Joins any earlier thread first, then starts fn on a new one.
    void start(std::function<void()> fn) {
        join();
        finished_ = false;
        thread_ = std::thread([this, fn = std::move(fn)] {
            fn();
            finished_ = true;
        });
    }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    bool joinable() const { return thread_.joinable(); }
    // True once the thread's function has returned (the thread may still be exiting).
    bool finished() const { return finished_; }

private:
    std::thread thread_;
    std::atomic<bool> finished_{true};
};
