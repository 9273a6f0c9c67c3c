// Runs started from the window over generated clips, with the real pipeline:
// previews and conversions that end in the idle layout with the right file on
// disk, Pause/Step/Continue/Stop, failures, and closing during a run.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "core/fill_job.h"
#include "core/panel_view.h"
#include "core/pipeline.h"
#include "imaging/frame_geometry.h"
#include "tests/ui/ui_test_util.h"

using namespace uitest;

namespace {

constexpr int kRunTimeoutMs = 30000;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bytes a run over the same settings writes without any window.
std::string headlessConversion(const WindowSettings& shown, const std::string& path) {
    WindowSettings s = shown;
    s.observer = nullptr;
    s.panes = nullptr;
    s.outputPath = path;
    ConvertJob job;
    job.mode = RunMode::ConvertNew;
    fillJob(s, job);
    decodeThread(job, RunTiming{20});
    return readAll(path);
}

// The layout after every run: Start reads "开始" and is enabled, the run buttons
// are off, and every group is open again ("修改"'s edits only when it is checked).
void verifyIdleLayout(MainWindow& dlg) {
    QCOMPARE(button(dlg, "startButton")->text(), QStringLiteral("开始"));
    QVERIFY(button(dlg, "startButton")->isEnabled());
    QVERIFY(!button(dlg, "pauseStepButton")->isEnabled());
    QVERIFY(!button(dlg, "stopButton")->isEnabled());
    QVERIFY(button(dlg, "sourcePreviewButton")->isEnabled());
    for (const char* name : {"sourcePathEdit", "sourceOpenButton", "modifyCheck", "outputPathEdit",
                             "outputOpenButton", "rulesButton", "ruleCodeEdit", "appendCheck",
                             "outputRateEdit", "outWidthEdit", "outHeightEdit", "invertCheck"}) {
        QVERIFY2(child(dlg, name)->isEnabled(), name);
    }
    const bool modify = dlg.settings().cropEnabled;
    for (const char* name : {"sourceRateEdit", "startTimeEdit", "endTimeEdit", "cropXEdit",
                             "cropYEdit", "cropWidthEdit", "cropHeightEdit"}) {
        QVERIFY2(child(dlg, name)->isEnabled() == modify, name);
    }
    QVERIFY(!dlg.progressTimerActive());
    QVERIFY(!dlg.runActive());
    QVERIFY(dlg.job().mode == RunMode::Idle);
}

bool waitForRunEnd(MainWindow& dlg) {
    // The Stop command arrives first; the thread ends just after it.
    return QTest::qWaitFor([&] { return !dlg.runActive() && !dlg.progressTimerActive(); },
                           kRunTimeoutMs);
}

}  // namespace

class RunTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void previewRunsAndEndsIdle();
    void conversionWritesTheFileAHeadlessRunWrites();
    void conversionToCAndAppend();
    void aSourceThatEndsEarlyIsNamedInTheStatus();
    void pauseStepContinueStop();
    void stopWhilePaused();
    void outputThatCannotBeOpened();
    void closingDuringARunOnlyStopsIt();
    void closingBeforeTheSourceIsOpen();
    void destroyingTheWindowDuringARun();
    void secondPreviewClickStartsNoSecondRun();
    void aboutBoxDoesNotHoldUpARun();

private:
    QTemporaryDir dir_;
    QString shortClip_;  // 10 frames at 10 fps
    QString longClip_;   // 80 frames at 10 fps
};

void RunTest::initTestCase() {
    QVERIFY(dir_.isValid());
    shortClip_ = dir_.filePath(QStringLiteral("short.avi"));
    longClip_ = dir_.filePath(QStringLiteral("long.avi"));
    QVERIFY(writeClip(shortClip_.toStdString(), 10, 10));
    QVERIFY(writeClip(longClip_.toStdString(), 80, 10));
}

void RunTest::previewRunsAndEndsIdle() {
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    useQuickRuns(dlg);
    dlg.show();
    chooseFiles(dlg, shortClip_);
    QVERIFY(log.shown.empty());
    QCOMPARE(edit(dlg, "outputPathEdit")->text(), shortClip_ + QStringLiteral(".bin"));
    QVERIFY(button(dlg, "startButton")->isEnabled());
    QVERIFY(button(dlg, "sourcePreviewButton")->isEnabled());
    const cv::Mat before = dlg.panes().input.clone();

    button(dlg, "sourcePreviewButton")->click();
    QVERIFY(dlg.runActive());
    QVERIFY(dlg.progressTimerActive());
    QVERIFY(!edit(dlg, "outWidthEdit")->isEnabled());
    QVERIFY(!edit(dlg, "outHeightEdit")->isEnabled());
    QVERIFY(!edit(dlg, "outputRateEdit")->isEnabled());
    // Running: the encode thread has switched the buttons.
    QTRY_VERIFY_WITH_TIMEOUT(button(dlg, "stopButton")->isEnabled(), kRunTimeoutMs);
    QCOMPARE(button(dlg, "startButton")->text(), QStringLiteral("继续"));
    QVERIFY(!button(dlg, "sourcePreviewButton")->isEnabled());
    // A preview leaves the files alone.
    QVERIFY(edit(dlg, "sourcePathEdit")->isEnabled());

    QVERIFY(waitForRunEnd(dlg));
    verifyIdleLayout(dlg);
    QVERIFY(job.outputCount > 0);
    // The line says the preview has ended rather than keep its last figures.
    QCOMPARE(child<QLabel>(dlg, "statusLabel")->text(), QStringLiteral("预览结束"));
    QVERIFY(!QFile::exists(shortClip_ + QStringLiteral(".bin")));
    QVERIFY(cv::norm(before, dlg.panes().input, cv::NORM_INF) > 0);
    auto* bar = child<QProgressBar>(dlg, "progressBar");
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(log.shown.empty());
}

void RunTest::conversionWritesTheFileAHeadlessRunWrites() {
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    useQuickRuns(dlg);
    const QString out = dir_.filePath(QStringLiteral("window.bin"));
    chooseFiles(dlg, shortClip_, out);
    typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("64"));
    typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("32"));
    typeInto(edit(dlg, "outputRateEdit"), QStringLiteral("10"));
    button(dlg, "thresholdRadio")->click();

    button(dlg, "startButton")->click();
    QVERIFY(log.shown.empty());
    QVERIFY(dlg.runActive());
    // A conversion locks the files and the output settings.
    for (const char* name :
         {"sourcePathEdit", "sourceOpenButton", "modifyCheck", "outputPathEdit", "outputOpenButton",
          "outWidthEdit", "invertCheck", "sourcePreviewButton", "outputPreviewButton"}) {
        QVERIFY2(!child(dlg, name)->isEnabled(), name);
    }
    QVERIFY(job.mode == RunMode::ConvertNew);
    QVERIFY(waitForRunEnd(dlg));
    verifyIdleLayout(dlg);
    QVERIFY(log.shown.empty());
    const QString done = child<QLabel>(dlg, "statusLabel")->text();
    QVERIFY2(done.startsWith(QStringLiteral("完成：")) && done.endsWith(QStringLiteral("window.bin")),
             qPrintable(done));

    const std::string bytes = readAll(out.toStdString());
    constexpr size_t kFrameBytes = 64 * 32 / 8;
    QVERIFY(bytes.size() >= 8 * kFrameBytes);
    QCOMPARE(bytes.size() % kFrameBytes, size_t{0});
    QCOMPARE(bytes.size() / kFrameBytes, size_t{job.writtenCount});
    const std::string expected = headlessConversion(
        dlg.settings(), dir_.filePath(QStringLiteral("headless.bin")).toStdString());
    QVERIFY(bytes == expected);
    auto* bar = child<QProgressBar>(dlg, "progressBar");
    QCOMPARE(bar->value(), bar->maximum());

    // Whatever frames it passed over to keep to the screen's refresh, the
    // result pane shows the last frame written once the run has ended.
    const OutputParams& p = dlg.settings().params;
    const std::vector<cv::Mat> frames =
        framesOf(std::vector<uint8_t>(bytes.begin(), bytes.end()), 64, 32,
                 ModuloRule{p.scanMode, p.scanDirection, p.bitOrder, p.pixelOrder});
    QCOMPARE(frames.size(), size_t{job.writtenCount});
    std::lock_guard lock(dlg.panes().mutex);
    cv::Mat last(dlg.panes().output.size(), CV_8UC1);
    fitInto(frames.back(), last, dlg.settings().outputFit);
    QVERIFY(!last.empty());
    QCOMPARE(cv::norm(last, dlg.panes().output, cv::NORM_INF), 0.0);
}

void RunTest::aSourceThatEndsEarlyIsNamedInTheStatus() {
    // A clip cut off halfway: its header still promises all 80 frames.
    const QString cut = dir_.filePath(QStringLiteral("cut.avi"));
    QFile::remove(cut);
    QVERIFY(QFile::copy(longClip_, cut));
    {
        QFile file(cut);
        QVERIFY(file.resize(file.size() / 2));
    }
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    useQuickRuns(dlg);
    chooseFiles(dlg, cut, dir_.filePath(QStringLiteral("cut.bin")));
    typeInto(edit(dlg, "outputRateEdit"), QStringLiteral("10"));
    button(dlg, "startButton")->click();
    QVERIFY(waitForRunEnd(dlg));
    verifyIdleLayout(dlg);
    QVERIFY(log.shown.empty());  // no failure: the frames it had are written
    const QString status = child<QLabel>(dlg, "statusLabel")->text();
    QVERIFY2(status.startsWith(QStringLiteral("源文件在第 ")), qPrintable(status));
    QVERIFY2(status.contains(QStringLiteral("文件头标明 80 帧")), qPrintable(status));
    QVERIFY(job.writtenCount > 0 && job.writtenCount < 80);
}

void RunTest::conversionToCAndAppend() {
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    useQuickRuns(dlg);
    const QString out = dir_.filePath(QStringLiteral("frames.c"));
    chooseFiles(dlg, shortClip_, out);
    QCOMPARE(dlg.settings().outputType, std::string("c"));
    typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("16"));
    typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("8"));

    button(dlg, "startButton")->click();
    QVERIFY(waitForRunEnd(dlg));
    const std::string once = readAll(out.toStdString());
    QVERIFY(once.rfind("const unsigned char LCDData[] = {\r\n\t", 0) == 0);
    QVERIFY(once.size() > 40 && once.substr(once.size() - 4) == "\r\n};");

    // "添加" appends a second run to the same file.
    button(dlg, "appendCheck")->click();
    button(dlg, "startButton")->click();
    QVERIFY(job.mode == RunMode::ConvertAppend);
    QVERIFY(waitForRunEnd(dlg));
    verifyIdleLayout(dlg);
    const std::string twice = readAll(out.toStdString());
    QCOMPARE(twice.size(), 2 * once.size());
    QVERIFY(twice.substr(once.size()) == once);
    QVERIFY(log.shown.empty());
}

void RunTest::pauseStepContinueStop() {
    ConvertJob job;
    MainWindow dlg(job);
    useQuickRuns(dlg);
    chooseFiles(dlg, longClip_);
    typeInto(edit(dlg, "outputRateEdit"), QStringLiteral("10"));  // one output per input
    button(dlg, "sourcePreviewButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(job.outputCount >= 2, kRunTimeoutMs);

    // The first press pauses: at the next round boundary "继续" comes on.
    button(dlg, "pauseStepButton")->click();
    QVERIFY(job.paused);
    QTRY_VERIFY_WITH_TIMEOUT(button(dlg, "startButton")->isEnabled() &&
                                 button(dlg, "startButton")->text() == QStringLiteral("继续"),
                             kRunTimeoutMs);
    const uint32_t pausedAt = job.outputCount;
    QTest::qWait(300);
    QCOMPARE(job.outputCount.load(), pausedAt);

    // The second press steps by one input frame, which here yields one output.
    button(dlg, "pauseStepButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(job.outputCount == pausedAt + 1 && !job.stepRequested &&
                                 button(dlg, "startButton")->isEnabled(),
                             kRunTimeoutMs);
    QTest::qWait(300);
    QCOMPARE(job.outputCount.load(), pausedAt + 1);
    QVERIFY(job.paused);

    // "继续" runs on at full pace and switches itself off again.
    button(dlg, "startButton")->click();
    QVERIFY(!job.paused);
    QTRY_VERIFY_WITH_TIMEOUT(!button(dlg, "startButton")->isEnabled(), kRunTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(job.outputCount > pausedAt + 2, kRunTimeoutMs);

    // Stop: the refresh stops at once, and once the run has ended the line
    // says it was stopped.
    const QString running = child<QLabel>(dlg, "statusLabel")->text();
    QVERIFY2(running.startsWith(QStringLiteral("预览中...")), qPrintable(running));
    button(dlg, "stopButton")->click();
    QVERIFY(job.stop);
    QVERIFY(!dlg.progressTimerActive());
    QVERIFY(waitForRunEnd(dlg));
    verifyIdleLayout(dlg);
    QCOMPARE(child<QLabel>(dlg, "statusLabel")->text(), QStringLiteral("预览已停止"));
    QVERIFY(job.outputCount < 80u);
}

void RunTest::stopWhilePaused() {
    ConvertJob job;
    MainWindow dlg(job);
    useQuickRuns(dlg);
    chooseFiles(dlg, longClip_, dir_.filePath(QStringLiteral("paused.bin")));
    typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("8"));
    typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("8"));
    typeInto(edit(dlg, "outputRateEdit"), QStringLiteral("10"));
    button(dlg, "startButton")->click();
    // A conversion races ahead, so pause it before its first round ends: the
    // handler's flag holds the run at the first round boundary.
    dlg.onPauseStep();
    QTRY_VERIFY_WITH_TIMEOUT(button(dlg, "startButton")->isEnabled() &&
                                 button(dlg, "startButton")->text() == QStringLiteral("继续"),
                             kRunTimeoutMs);
    QTest::qWait(200);
    QVERIFY(dlg.runActive());
    button(dlg, "stopButton")->click();
    QVERIFY(!job.paused);
    QVERIFY(waitForRunEnd(dlg));
    verifyIdleLayout(dlg);
    // Every frame handled was written, the pending one included.
    const std::string bytes = readAll(dir_.filePath(QStringLiteral("paused.bin")).toStdString());
    QCOMPARE(bytes.size(), size_t{job.writtenCount} * 8);
    QVERIFY(job.writtenCount < 80u);
}

void RunTest::outputThatCannotBeOpened() {
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    useQuickRuns(dlg);
    chooseFiles(dlg, shortClip_, dir_.filePath(QStringLiteral("no/such/folder/out.bin")));
    button(dlg, "startButton")->click();
    QVERIFY(waitForRunEnd(dlg));
    QTRY_COMPARE(log.shown.size(), size_t{1});
    QCOMPARE(log.shown[0].first, QStringLiteral("无法打开目标文件！"));
    QCOMPARE(log.shown[0].second, QMessageBox::Critical);
    verifyIdleLayout(dlg);
}

void RunTest::closingDuringARunOnlyStopsIt() {
    for (const bool byEscape : {true, false}) {
        ConvertJob job;
        MainWindow dlg(job);
        useQuickRuns(dlg);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        chooseFiles(dlg, longClip_);
        button(dlg, "sourcePreviewButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(job.running.load(), kRunTimeoutMs);
        if (byEscape) {
            QTest::keyClick(&dlg, Qt::Key_Escape);
        } else {
            dlg.close();
        }
        QVERIFY(dlg.isVisible());
        QVERIFY(job.stop);
        QVERIFY(waitForRunEnd(dlg));
        verifyIdleLayout(dlg);
        // Now closing the window closes it; Escape still leaves it open.
        if (byEscape) {
            QTest::keyClick(&dlg, Qt::Key_Escape);
            QVERIFY(dlg.isVisible());
        } else {
            dlg.close();
            QVERIFY(!dlg.isVisible());
        }
    }
}

void RunTest::closingBeforeTheSourceIsOpen() {
    ConvertJob job;
    MainWindow dlg(job);
    std::atomic<bool> entered{false};
    dlg.runEntry = [&entered](ConvertJob& j) {
        entered = true;
        // The decode thread has not yet opened the source.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return decodeThread(j, RunTiming{20});
    };
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    chooseFiles(dlg, longClip_);
    button(dlg, "sourcePreviewButton")->click();
    QTRY_VERIFY(entered.load());
    QVERIFY(!job.running);
    dlg.close();
    QVERIFY(dlg.isVisible());
    QVERIFY(job.stop);
    QVERIFY(waitForRunEnd(dlg));
    verifyIdleLayout(dlg);
    dlg.close();
    QVERIFY(!dlg.isVisible());
}

void RunTest::destroyingTheWindowDuringARun() {
    ConvertJob job;
    auto* dlg = new MainWindow(job);
    useQuickRuns(*dlg);
    chooseFiles(*dlg, longClip_);
    button(*dlg, "sourcePreviewButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(job.outputCount > 0, kRunTimeoutMs);
    // The window stops and joins its run, which still calls into it meanwhile.
    delete dlg;
    QVERIFY(!job.running);
    QVERIFY(job.mode == RunMode::Idle);
    QVERIFY(job.observer == nullptr);
    QVERIFY(job.panes == nullptr);
}

void RunTest::secondPreviewClickStartsNoSecondRun() {
    ConvertJob job;
    MainWindow dlg(job);
    std::atomic<int> runs{0};
    dlg.runEntry = [&runs](ConvertJob& j) {
        ++runs;
        return decodeThread(j, RunTiming{20});
    };
    chooseFiles(dlg, shortClip_);
    button(dlg, "sourcePreviewButton")->click();
    // Before the encode thread disables it, the button can be clicked again.
    dlg.onPreview();
    QVERIFY(waitForRunEnd(dlg));
    QCOMPARE(runs.load(), 1);
    verifyIdleLayout(dlg);
}

void RunTest::aboutBoxDoesNotHoldUpARun() {
    ConvertJob job;
    MainWindow dlg(job);
    useQuickRuns(dlg);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    chooseFiles(dlg, longClip_);
    button(dlg, "sourcePreviewButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(job.outputCount > 0, kRunTimeoutMs);
    // While the About box is open, the run's synchronous repaints are still
    // served and the status line still refreshes.
    uint32_t before = 0, after = 0;
    QString statusBefore, statusAfter;
    QTimer::singleShot(0, [&] {
        before = job.outputCount;
        statusBefore = child<QLabel>(dlg, "statusLabel")->text();
        QTest::qWait(600);
        after = job.outputCount;
        statusAfter = child<QLabel>(dlg, "statusLabel")->text();
        if (QWidget* about = QApplication::activeModalWidget()) about->close();
    });
    dlg.showAboutBox();
    QVERIFY(after > before);
    QVERIFY(statusAfter != statusBefore);
    button(dlg, "stopButton")->click();
    QVERIFY(waitForRunEnd(dlg));
}

QTEST_MAIN(RunTest)
#include "run_test.moc"
