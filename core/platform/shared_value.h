#pragma once
// A value that one thread replaces while others read it. Readers always get a
// whole copy, never a half-written or freed one; used for the job's texts and
// its params block.
#include <mutex>
#include <utility>

template <typename T>
class SharedValue {
public:
    SharedValue() = default;
    explicit SharedValue(T value) : value_(std::move(value)) {}
    SharedValue(const SharedValue&) = delete;
    SharedValue& operator=(const SharedValue&) = delete;

    T load() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void store(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    // Changes some of the value under the lock: no reader sees half the change.
    template <typename Fn>
    void update(Fn fn) {
        std::lock_guard lock(mutex_);
        fn(value_);
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};
