/*
 * Runs one thread per worker, each carrying a single task at a time: give() stores it, work()
 * places, tones, binarises and, if asked, packs it, and take() waits for the result and empties
 * the worker. A worker's mutex guards its task, made and quit, and one condition variable wakes
 * both sides. Its image buffers are used without the lock, as only its own thread touches them
 * once started.
 */
#include "core/frame_workers.h"

#include <utility>

#include "encode/frame_encoder.h"
#include "imaging/binarise.h"
#include "imaging/tone.h"

struct FrameWorkers::Worker {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<FrameTask> task;  // given, not yet taken
    std::optional<FrameMade> made;  // finished
    bool quit = false;
    // Kept from frame to frame: a large frame's buffers made afresh fault their
    // pages in every time.
    Binariser binariser;
    cv::Mat work, turned;
};

FrameWorkers::FrameWorkers(size_t count, cv::Size out, FramePool& outputs, bool pack)
    : outputs_(outputs), pack_(pack) {
    for (size_t i = 0; i < count; ++i) {
        auto w = std::make_unique<Worker>();
        // As the process stage's own buffer starts: what the placement leaves
        // alone reads the same.
        w->work = cv::Mat(out.height, out.width, CV_8UC3, cv::Scalar::all(0));
        workers_.push_back(std::move(w));
    }
    // The capture binds to the Worker itself, not to the loop's unique_ptr, so the thread's
    // reference stays good until the join.
    for (auto& w : workers_) w->thread = std::thread([this, &w = *w] { work(w); });
}

FrameWorkers::~FrameWorkers() {
    for (auto& w : workers_) {
        {
            std::lock_guard lock(w->mutex);
            w->quit = true;
        }
        w->changed.notify_all();
    }
    for (auto& w : workers_) w->thread.join();
}

void FrameWorkers::give(size_t i, FrameTask task) {
    Worker& w = *workers_[i];
    {
        std::lock_guard lock(w.mutex);
        w.task = std::move(task);
    }
    w.changed.notify_all();
}

bool FrameWorkers::holds(size_t i) {
    Worker& w = *workers_[i];
    std::lock_guard lock(w.mutex);
    return w.task.has_value() || w.made.has_value();
}

bool FrameWorkers::finished(size_t i) {
    Worker& w = *workers_[i];
    std::lock_guard lock(w.mutex);
    return w.made.has_value();
}

FrameMade FrameWorkers::take(size_t i) {
    Worker& w = *workers_[i];
    std::unique_lock lock(w.mutex);
    w.changed.wait(lock, [&] { return w.made.has_value(); });
    FrameMade made = std::move(*w.made);
    w.made.reset();
    return made;
}

void FrameWorkers::work(Worker& w) {
    for (;;) {
        std::unique_lock lock(w.mutex);
        w.changed.wait(lock, [&] { return w.quit || w.task.has_value(); });
        // Quit is tested before the task: a frame under way is finished, but a task not yet taken
        // is dropped.
        if (w.quit) return;
        // Moving the value out leaves the optional engaged, so holds() stays true while the frame
        // is made.
        FrameTask task = std::move(*w.task);
        lock.unlock();

        placeAndTone(*task.input, w.work, task.crop ? &*task.crop : nullptr, task.params);
        cv::Mat out;
        outputs_.reuse(out);
        w.binariser.frame(w.work, out, task.counter, task.params);
        FrameMade made;
        if (pack_) made.bytes = packForOutput(out, task.params, w.turned);
        made.frame = outputs_.share(std::move(out));
        task.input.reset();

        lock.lock();
        // Cleared and replaced under one lock, so holds() never sees the worker as empty between
        // task and result.
        w.task.reset();
        w.made = std::move(made);
        lock.unlock();
        w.changed.notify_all();
    }
}
