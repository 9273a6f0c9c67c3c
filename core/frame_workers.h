#pragma once
// Frames placed, binarised and packed on threads of their own. A frame whose
// algorithm keeps nothing between frames (no hold band) depends on its input
// and params alone, so several can be made at once and handed on in the
// run's order; on a large output that work outweighs the decode.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "core/frame_pool.h"
#include "types/crop_rect.h"
#include "types/output_params.h"
#include "types/problem.h"

// One output frame to make.
struct FrameTask {
    SharedFrame input;  // 8-bit BGR, the source frame
    std::optional<CropRect> crop;
    OutputParams params;
    uint32_t counter = 0;  // the frames made before it in the run
};

// What a worker made of a task.
struct FrameMade {
    SharedFrame frame;  // 0/255, from the run's pool
    // With packing: the frame's bytes by the params' rule, or FrameRefused.
    std::optional<Result<std::vector<uint8_t>>> bytes;
};

class FrameWorkers {
public:
    // count threads making frames of size out into buffers of outputs (which
    // must outlive this); pack: each frame is packed there too.
    FrameWorkers(size_t count, cv::Size out, FramePool& outputs, bool pack);
    ~FrameWorkers();
    FrameWorkers(const FrameWorkers&) = delete;
    FrameWorkers& operator=(const FrameWorkers&) = delete;

    size_t count() const { return workers_.size(); }
    // Hands worker w a task; it must hold none (taken with take()).
    void give(size_t w, FrameTask task);
    // Whether worker w holds a task, finished or not.
    bool holds(size_t w);
    // Whether worker w's task is finished.
    bool finished(size_t w);
    // Worker w's frame, once it is made; w then holds nothing.
    FrameMade take(size_t w);

private:
    struct Worker;
    void work(Worker& w);

    FramePool& outputs_;
    const bool pack_;
    std::vector<std::unique_ptr<Worker>> workers_;
};
