// A conversion started from the window, both panes on, as a user starts it:
// the clip and output chosen through the window's own handlers, the size typed
// into its fields, Start clicked. Prints "FRAMES SECONDS" (the output's packed
// frames, and the time from the click until the window is idle again), for
// bench/window_vs_cli to set beside glyphex-cli on the same clip and settings.
//
//   window_throughput CLIP OUTPUT WIDTH HEIGHT
//
// Runs on whatever Qt platform is set (offscreen when QT_QPA_PLATFORM says so,
// a real X server under xvfb-run, where the panes really paint).
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "core/convert_job.h"
#include "tests/ui/ui_test_util.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: window_throughput CLIP OUTPUT WIDTH HEIGHT\n");
        return 2;
    }
    const QString clip = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    std::filesystem::remove(argv[2]);

    ConvertJob job;
    MainWindow dlg(job);
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg)) return 1;
    uitest::chooseFiles(dlg, clip, output);
    uitest::typeInto(uitest::edit(dlg, "outWidthEdit"), QString::fromLocal8Bit(argv[3]));
    uitest::typeInto(uitest::edit(dlg, "outHeightEdit"), QString::fromLocal8Bit(argv[4]));

    const auto t0 = std::chrono::steady_clock::now();
    uitest::button(dlg, "startButton")->click();
    // An event loop as the program's own: QTest::qWaitFor sleeps between its
    // looks, which would hold up every pane repaint the run waits for.
    QTimer look;
    look.start(20);
    const auto deadline = t0 + std::chrono::minutes(30);
    bool ended = false;
    while (!(ended = !dlg.runActive() && !dlg.progressTimerActive()) &&
           std::chrono::steady_clock::now() < deadline)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!ended) {
        std::fprintf(stderr, "window_throughput: the run did not end\n");
        return 1;
    }
    std::printf("%u %.3f\n", job.writtenCount.load(), seconds);
    return 0;
}
