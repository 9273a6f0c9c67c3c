#include "tests/support/headless_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Kind = WindowCall::Kind;

TEST(HeadlessWindow, KeepsTheLatestStateAndEveryCallInOrder) {
    HeadlessWindow w;
    w.enableControl(ControlId::StartButton, true);
    w.enableControl(ControlId::StartButton, false);
    w.setControlText(ControlId::StartButton, "继续");
    w.setProgressRange(3, 9);
    w.setProgressPos(5);
    w.setMarqueeStyle(true);
    w.setMarqueeAnimation(true, 20);
    w.repaintPanes();
    w.repaintPanes();
    w.runFailed(RunFailure::OutputUnopenable);
    w.sendStop();

    const WindowState s = w.state();
    EXPECT_FALSE(s.isEnabled(ControlId::StartButton));
    // A control nobody has touched has no entry in the map, and isEnabled reports it as disabled;
    // the two checks tell this apart from a stored false.
    EXPECT_EQ(s.enabled.count(ControlId::StopButton), 0u);
    EXPECT_FALSE(s.isEnabled(ControlId::StopButton));  // never touched
    EXPECT_EQ(s.text(ControlId::StartButton), "继续");
    EXPECT_EQ(s.text(ControlId::StatusLabel), "");
    EXPECT_EQ(s.progressLow, 3);
    EXPECT_EQ(s.progressHigh, 9);
    EXPECT_EQ(s.progressPos, 5);
    EXPECT_TRUE(s.marqueeStyle);
    EXPECT_TRUE(s.marqueeAnimating);
    EXPECT_EQ(s.marqueeIntervalMs, 20);
    EXPECT_EQ(s.repaintCount, 2);
    EXPECT_EQ(s.stopCount, 1);
    EXPECT_EQ(s.failures, std::vector<RunFailure>{RunFailure::OutputUnopenable});

    const std::vector<Kind> kinds = {Kind::Enable,           Kind::Enable,      Kind::SetText,
                                     Kind::ProgressRange,    Kind::ProgressPos, Kind::MarqueeStyle,
                                     Kind::MarqueeAnimation, Kind::Repaint,     Kind::Repaint,
                                     Kind::RunFailed,        Kind::Stop};
    // Guards the indexing below: with a shorter log, s.calls[i] would read past its end.
    ASSERT_EQ(s.calls.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(s.calls[i].kind, kinds[i]) << i;
    EXPECT_EQ(s.calls[0].id, ControlId::StartButton);
    // Log entries share generic fields: an enable call stores its flag in first as 1, and a
    // progress range keeps its upper bound in second.
    EXPECT_EQ(s.calls[0].first, 1);
    EXPECT_EQ(s.calls[2].text, "继续");
    EXPECT_EQ(s.calls[3].second, 9);
    EXPECT_EQ(s.calls[9].failure, RunFailure::OutputUnopenable);
}

TEST(HeadlessWindow, LogCanBeTurnedOffAndStateCleared) {
    HeadlessWindow quiet(false);
    quiet.enableControl(ControlId::StopButton, true);
    quiet.repaintPanes();
    WindowState s = quiet.state();
    EXPECT_TRUE(s.calls.empty());
    EXPECT_TRUE(s.isEnabled(ControlId::StopButton));
    EXPECT_EQ(s.repaintCount, 1);

    quiet.clear();
    // state() is read again because s is a separate copy, which clear() does not change.
    s = quiet.state();
    EXPECT_TRUE(s.enabled.empty());
    EXPECT_EQ(s.repaintCount, 0);
}

TEST(HeadlessWindow, HandlersRunOnTheCallingThreadAndMayCallBack) {
    HeadlessWindow w;
    std::thread::id repaintThread, stopThread;
    w.onRepaint([&] { repaintThread = std::this_thread::get_id(); });
    // Like the window's Stop command, which restores the controls.
    w.onStop([&] {
        stopThread = std::this_thread::get_id();
        // Calls back into the window from inside its own handler. This would deadlock if the
        // window held a non-recursive lock while running handlers.
        w.enableControl(ControlId::PreviewButton, true);
        EXPECT_EQ(w.state().stopCount, 1);  // recorded before the handler runs
    });
    std::thread caller([&] {
        w.repaintPanes();
        w.sendStop();
    });
    // Taken before the join, since a joined thread object no longer has an id. The join also makes
    // the ids written by the handlers visible here without a lock.
    const std::thread::id callerId = caller.get_id();
    caller.join();
    EXPECT_EQ(repaintThread, callerId);
    EXPECT_EQ(stopThread, callerId);
    EXPECT_TRUE(w.state().isEnabled(ControlId::PreviewButton));

    // The handlers survive a clear.
    w.clear();
    // clear() has emptied the enabled controls, so PreviewButton can be enabled again only if the
    // stop handler really ran.
    w.sendStop();
    EXPECT_TRUE(w.state().isEnabled(ControlId::PreviewButton));
}

TEST(HeadlessWindow, WaitUntilWakesOnAChangeOrTimesOut) {
    HeadlessWindow w;
    const auto stopEnabled = [](const WindowState& s) {
        return s.isEnabled(ControlId::StopButton);
    };
    EXPECT_FALSE(w.waitUntil(stopEnabled, 1ms));

    // The change may land before or during the wait, and both must give true. The 10 s is only an
    // upper bound for a slow machine.
    std::thread other([&] { w.enableControl(ControlId::StopButton, true); });
    EXPECT_TRUE(w.waitUntil(stopEnabled, 10s));
    other.join();
    // Already true: returns at once.
    EXPECT_TRUE(w.waitUntil(stopEnabled, 0ms));
}

TEST(HeadlessWindow, CallsFromManyThreadsAreAllRecorded) {
    HeadlessWindow w;
    constexpr int kThreads = 4, kCalls = 2000;
    std::atomic<int> readers{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                w.setProgressPos(i);
                w.setControlText(ControlId::StatusLabel, "status " + std::to_string(t));
                w.repaintPanes();
                // The thread has just logged calls of its own, so the log cannot be empty. Each
                // thread adds 2000 / 100 = 20, which makes 80 in all.
                if (i % 100 == 0) readers += static_cast<int>(w.state().calls.size() > 0);
            }
        });
    }
    for (auto& t : threads) t.join();
    const WindowState s = w.state();
    EXPECT_EQ(s.repaintCount, kThreads * kCalls);
    EXPECT_EQ(s.calls.size(), static_cast<size_t>(3 * kThreads * kCalls));
    // Whichever thread sets the position last does so with its own final call, so the result is
    // 1999 in any interleaving. The status text may come from any thread, so just its prefix is
    // checked.
    EXPECT_EQ(s.progressPos, kCalls - 1);
    EXPECT_EQ(s.text(ControlId::StatusLabel).rfind("status ", 0), 0u);
    EXPECT_EQ(readers, kThreads * kCalls / 100);
}

}  // namespace
