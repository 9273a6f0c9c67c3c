/*
 * Stands in for a window by turning each call into a WindowCall and applying it to a WindowState
 * that tests can inspect. The public setters all end in record, which updates the state under
 * mutex_ and then wakes anyone in waitUntil. Repaint and stop also run a handler, if one is set,
 * on the calling thread. Calls may come from a different thread than the one that waits.
 */
#include "tests/support/headless_window.h"

#include <utility>

bool WindowState::isEnabled(ControlId id) const {
    // A control that was never enabled or disabled counts as disabled.
    const auto it = enabled.find(id);
    return it != enabled.end() && it->second;
}

std::string WindowState::text(ControlId id) const {
    const auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
}

namespace {

// Kinds that concern no control keep the default id, which record ignores for them. Flags travel
// in first as 1 or 0.
WindowCall makeCall(WindowCall::Kind kind, ControlId id = ControlId::ProgressBar, int first = 0,
                    int second = 0) {
    WindowCall call;
    call.kind = kind;
    call.id = id;
    call.first = first;
    call.second = second;
    return call;
}

}  // namespace

void HeadlessWindow::record(WindowCall call) {
    {
        // The inner block releases the lock before notify_all, so a woken waiter does not run
        // straight into a held mutex.
        std::lock_guard lock(mutex_);
        WindowState& s = state_;
        switch (call.kind) {
            case WindowCall::Kind::Enable:
                s.enabled[call.id] = call.first != 0;
                break;
            case WindowCall::Kind::SetText:
                s.texts[call.id] = call.text;
                break;
            case WindowCall::Kind::ProgressRange:
                s.progressLow = call.first;
                s.progressHigh = call.second;
                break;
            case WindowCall::Kind::ProgressPos:
                s.progressPos = call.first;
                break;
            case WindowCall::Kind::MarqueeStyle:
                s.marqueeStyle = call.first != 0;
                break;
            case WindowCall::Kind::MarqueeAnimation:
                s.marqueeAnimating = call.first != 0;
                s.marqueeIntervalMs = call.second;
                break;
            case WindowCall::Kind::Repaint:
                ++s.repaintCount;
                break;
            case WindowCall::Kind::Stop:
                ++s.stopCount;
                break;
            case WindowCall::Kind::RunFailed:
                s.failures.push_back(call.failure);
                break;
        }
        // The move comes last because the switch still reads call. With logging off the state is
        // updated all the same; only the list of calls stays as it was.
        if (logCalls_) s.calls.push_back(std::move(call));
    }
    changed_.notify_all();
}

void HeadlessWindow::enableControl(ControlId id, bool enabled) {
    record(makeCall(WindowCall::Kind::Enable, id, enabled ? 1 : 0));
}

void HeadlessWindow::setControlText(ControlId id, const std::string& text) {
    WindowCall call = makeCall(WindowCall::Kind::SetText, id);
    call.text = text;
    record(std::move(call));
}

void HeadlessWindow::setStartCaption(StartCaption caption) {
    // Goes through setControlText, so a caption change appears as SetText on the start button and
    // not as a kind of its own.
    setControlText(ControlId::StartButton, caption == StartCaption::Continue ? "继续" : "开始");
}

void HeadlessWindow::setProgressRange(int low, int high) {
    record(makeCall(WindowCall::Kind::ProgressRange, ControlId::ProgressBar, low, high));
}

void HeadlessWindow::setProgressPos(int pos) {
    record(makeCall(WindowCall::Kind::ProgressPos, ControlId::ProgressBar, pos));
}

void HeadlessWindow::setMarqueeStyle(bool on) {
    record(makeCall(WindowCall::Kind::MarqueeStyle, ControlId::ProgressBar, on ? 1 : 0));
}

void HeadlessWindow::setMarqueeAnimation(bool on, int intervalMs) {
    record(makeCall(WindowCall::Kind::MarqueeAnimation, ControlId::ProgressBar, on ? 1 : 0,
                    intervalMs));
}

void HeadlessWindow::repaintPanes() {
    // Recorded before the handler runs, so a handler that reads the state already finds this
    // repaint counted.
    record(makeCall(WindowCall::Kind::Repaint));
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        // The handler is copied under the lock and called after its release. It can then use the
        // window itself, for example state(), without taking mutex_ a second time, and onRepaint
        // may replace it meanwhile.
        handler = repaintHandler_;
    }
    if (handler) handler();
}

void HeadlessWindow::sendStop() {
    record(makeCall(WindowCall::Kind::Stop));
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        // Copied out for the same reason as in repaintPanes.
        handler = stopHandler_;
    }
    if (handler) handler();
}

void HeadlessWindow::runFailed(RunFailure failure) {
    WindowCall call = makeCall(WindowCall::Kind::RunFailed);
    call.failure = failure;
    record(std::move(call));
}

void HeadlessWindow::onRepaint(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    repaintHandler_ = std::move(handler);
}

void HeadlessWindow::onStop(std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    stopHandler_ = std::move(handler);
}

WindowState HeadlessWindow::state() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller's snapshot does not change as further calls arrive.
    return state_;
}

void HeadlessWindow::clear() {
    {
        std::lock_guard lock(mutex_);
        // Counters, texts and logged calls go back to their defaults; the handlers stay set.
        // Waiters are woken because their condition may now hold.
        state_ = WindowState{};
    }
    changed_.notify_all();
}

bool HeadlessWindow::waitUntil(const std::function<bool(const WindowState&)>& pred,
                               std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // pred is tested at once and again after each wake-up, and its last result is returned on
    // timeout. It runs with mutex_ held, so it must look only at the state it is given and not
    // call back into the window.
    return changed_.wait_for(lock, timeout, [&] { return pred(state_); });
}
