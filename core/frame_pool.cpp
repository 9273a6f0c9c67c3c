/*
 * Lends out image buffers and takes them back through the shared pointer's deleter, keeping at
 * most keep_ spares under one lock.
 */
#include "core/frame_pool.h"

void FramePool::reuse(cv::Mat& image) {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) return;
    image = std::move(spare_.back());
    spare_.pop_back();
}

SharedFrame FramePool::share(cv::Mat image) {
    return SharedFrame(new cv::Mat(std::move(image)),
                       [this](const cv::Mat* frame) { takeBack(const_cast<cv::Mat*>(frame)); });
}

void FramePool::takeBack(cv::Mat* frame) {
    {
        std::lock_guard lock(mutex_);
        // A buffer someone still holds a header of is not written again.
        const bool alone =
            frame->u != nullptr && __atomic_load_n(&frame->u->refcount, __ATOMIC_ACQUIRE) == 1;
        if (alone && spare_.size() < keep_) spare_.push_back(std::move(*frame));
    }
    // After the move only an empty header goes; otherwise this also drops the header's reference
    // to the pixels.
    delete frame;
}
