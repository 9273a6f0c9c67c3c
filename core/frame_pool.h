#pragma once
// Frame buffers that go round a run's stages. A frame handed on is shared
// (SharedFrame); when its last holder lets go, its buffer comes back to the
// pool for a later frame, so a run does not allocate a frame's memory for
// every frame. The hand-back takes the pool's lock, so the next writer of a
// buffer is ordered after every reader of it.
#include <cstddef>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <vector>

using SharedFrame = std::shared_ptr<const cv::Mat>;

class FramePool {
public:
    explicit FramePool(size_t keep) : keep_(keep) {}
    FramePool(const FramePool&) = delete;
    FramePool& operator=(const FramePool&) = delete;

    // A buffer come back into image when there is one (image is released
    // first); otherwise image stays as it is.
    void reuse(cv::Mat& image);
    // Shares image; the pool must outlive every copy of what this returns.
    SharedFrame share(cv::Mat image);

private:
    void takeBack(cv::Mat* image);

    const size_t keep_;
    std::mutex mutex_;
    std::vector<cv::Mat> spare_;
};
