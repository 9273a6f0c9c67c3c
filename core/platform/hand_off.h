#pragma once
// A bounded queue from one stage of a run to the next. Its waits share the
// run's FlagSignal, so a Stop (or anything else a caller's giveUp tests, as
// long as its writer notifies the signal) ends them; nothing polls.
#include <cstddef>
#include <deque>
#include <utility>

#include "core/platform/flag_signal.h"

template <typename T>
class HandOff {
public:
    HandOff(FlagSignal& signal, size_t capacity) : signal_(signal), capacity_(capacity) {}
    HandOff(const HandOff&) = delete;
    HandOff& operator=(const HandOff&) = delete;

    // Waits for room and queues item. False, dropping it, once giveUp() holds
    // or the queue is closed.
    template <typename GiveUp>
    bool push(T item, GiveUp giveUp) {
        bool pushed = false;
        signal_.waitUntil([&] {
            if (closed_ || giveUp()) return true;
            if (items_.size() >= capacity_) return false;
            items_.push_back(std::move(item));
            pushed = true;
            return true;
        });
        if (pushed) signal_.notify();
        return pushed;
    }

    // Waits for the next item. False once the queue is closed and empty, or
    // giveUp() holds while it is empty.
    template <typename GiveUp>
    bool pop(T& item, GiveUp giveUp) {
        bool popped = false;
        signal_.waitUntil([&] {
            if (!items_.empty()) {
                item = std::move(items_.front());
                items_.pop_front();
                popped = true;
                return true;
            }
            return closed_ || giveUp();
        });
        if (popped) signal_.notify();
        return popped;
    }
    bool pop(T& item) {
        return pop(item, [] { return false; });
    }

    // No more pushes; what is queued can still be taken.
    void close() {
        signal_.locked([this] { closed_ = true; });
        signal_.notify();
    }

private:
    FlagSignal& signal_;
    const size_t capacity_;
    std::deque<T> items_;
    bool closed_ = false;
};
