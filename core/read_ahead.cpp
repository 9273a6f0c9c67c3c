/*
 * One thread fills a bounded queue from the source while read() empties it, and used buffers
 * travel back through a spare list. One mutex guards both lists and the two end flags. While no
 * thread is running, read() goes straight to the source.
 */
#include "core/read_ahead.h"

#include <algorithm>
#include <utility>

// A depth of 0 becomes 1; otherwise the thread would wait for room that never comes.
ReadAhead::ReadAhead(FrameReader& source, size_t depth)
    : source_(source), depth_(std::max<size_t>(depth, 1)) {}

ReadAhead::~ReadAhead() { stop(); }

void ReadAhead::start() {
    if (thread_.joinable()) return;
    quit_ = false;
    ended_ = false;
    thread_ = std::thread(&ReadAhead::readAll, this);
}

void ReadAhead::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    drained_.notify_all();
    thread_.join();
    // After the join no other thread touches the lists, so they need no lock.
    queue_.clear();
    spare_.clear();
}

void ReadAhead::readAll() {
    for (;;) {
        cv::Mat buffer;
        {
            std::unique_lock lock(mutex_);
            drained_.wait(lock, [this] { return quit_ || queue_.size() < depth_; });
            if (quit_) return;
            if (!spare_.empty()) {
                buffer = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        double ms = 0;
        // Decoding runs outside the lock, so read() can take queued frames meanwhile.
        const bool read = source_.read(buffer, ms);
        {
            std::lock_guard lock(mutex_);
            if (read) {
                queue_.push_back({std::move(buffer), ms});
            } else {
                ended_ = true;
            }
        }
        filled_.notify_one();
        if (!read) return;
    }
}

bool ReadAhead::read(cv::Mat& frame, double& ms) {
    if (!thread_.joinable()) return source_.read(frame, ms);
    std::unique_lock lock(mutex_);
    // Frames still queued come out before the end is reported, as ended_ only counts once the
    // queue is empty.
    filled_.wait(lock, [this] { return !queue_.empty() || ended_; });
    // A buffer shared with another header may still be looked at: only one
    // held by frame alone is written again.
    // The count is read atomically: the last other holder may have let go on
    // another thread.
    if (frame.u != nullptr && __atomic_load_n(&frame.u->refcount, __ATOMIC_ACQUIRE) == 1 &&
        spare_.size() < depth_)
        spare_.push_back(std::move(frame));
    if (queue_.empty()) {
        frame.release();
        return false;
    }
    frame = std::move(queue_.front().image);
    ms = queue_.front().ms;
    queue_.pop_front();
    lock.unlock();
    drained_.notify_one();
    return true;
}

void ReadAhead::release() {
    stop();
    source_.release();
}
