// What a Start over an existing file asks, and what the status line says
// once a run has ended: real runs over a small clip.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "core/pipeline.h"
#include "tests/ui/ui_test_util.h"

using namespace uitest;

namespace {

constexpr int kRunTimeoutMs = 30000;

std::string readAll(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool writeText(const QString& path, const char* text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write(text) == static_cast<qint64>(qstrlen(text));
}

bool waitForRunEnd(MainWindow& dlg) {
    return QTest::qWaitFor([&] { return !dlg.runActive() && !dlg.progressTimerActive(); },
                           kRunTimeoutMs);
}

QString status(MainWindow& dlg) { return child<QLabel>(dlg, "statusLabel")->text(); }

// The questions the window asked, answered by a given answer.
struct Questions {
    QStringList asked;  // "replace <file>" or "append <file>"
    OverwriteAnswer answer = OverwriteAnswer::Cancel;
    void attach(MainWindow& dlg) {
        dlg.askOverwrite = [this](const QString& path, bool append) {
            asked << (append ? QStringLiteral("append ") : QStringLiteral("replace ")) + path;
            return answer;
        };
    }
};

}  // namespace

class RunEndTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void startOverAnExistingFileAsksOnce();
    void startOverAnotherRunsFramesAsks();
    void theRealQuestionsDefaultFollowsAdd();
    void theStatusLineSaysHowTheRunEnded();

private:
    QTemporaryDir dir_;
    QString clip_;       // 10 frames at 10 fps
    QString otherClip_;  // 12 frames at 10 fps
    QString longClip_;   // 300 frames at 10 fps
};

void RunEndTest::initTestCase() {
    QVERIFY(dir_.isValid());
    clip_ = dir_.filePath(QStringLiteral("clip.avi"));
    QVERIFY(writeClip(clip_.toStdString(), 10, 10));
    otherClip_ = dir_.filePath(QStringLiteral("other.avi"));
    QVERIFY(writeClip(otherClip_.toStdString(), 12, 10));
    longClip_ = dir_.filePath(QStringLiteral("long.avi"));
    QVERIFY(writeClip(longClip_.toStdString(), 300, 10));
}

// The question comes exactly when a conversion would touch a file the window
// did not write since it started; Cancel leaves it as it was, and the answer
// decides between replacing and appending.
void RunEndTest::startOverAnExistingFileAsksOnce() {
    constexpr char kOld[] = "someone else's bytes";
    struct Case {
        const char* name;
        bool exists;        // the output is there before the first Start
        bool appendTicked;  // "添加" before Start
        OverwriteAnswer answer;
        const char* asked;  // the question's first word, or "" for none
        bool runs;
        bool keepsOld;  // the old bytes are still at the file's start
    };
    const Case cases[] = {
        {"a new file", false, false, OverwriteAnswer::Cancel, "", true, false},
        {"cancelled", true, false, OverwriteAnswer::Cancel, "replace", false, true},
        {"cancelled, append ticked", true, true, OverwriteAnswer::Cancel, "append", false, true},
        {"replaced", true, false, OverwriteAnswer::Replace, "replace", true, false},
        {"append ticked, replaced", true, true, OverwriteAnswer::Replace, "append", true, false},
        {"appended", true, false, OverwriteAnswer::Append, "replace", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString out = dir_.filePath(QStringLiteral("out%1.bin").arg(++n));
        if (c.exists) QVERIFY(writeText(out, kOld));
        ConvertJob job;
        MainWindow dlg(job);
        MessageLog log;
        log.attach(dlg);
        Questions questions;
        questions.attach(dlg);
        questions.answer = c.answer;
        useQuickRuns(dlg);
        chooseFiles(dlg, clip_, out);
        typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("16"));
        typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("8"));
        if (c.appendTicked) button(dlg, "appendCheck")->click();

        button(dlg, "startButton")->click();
        QCOMPARE(questions.asked.size(), qsizetype{*c.asked ? 1 : 0});
        if (*c.asked)
            QCOMPARE(questions.asked.front(), QString::fromLatin1(c.asked) + QLatin1Char(' ') + out);
        QVERIFY2(dlg.runActive() == c.runs, c.name);
        QVERIFY(waitForRunEnd(dlg));
        QVERIFY2(log.shown.empty(), c.name);
        const std::string bytes = readAll(out);
        if (!c.runs) {
            QCOMPARE(bytes, std::string(kOld));
            // Cancel gives the controls back as they were.
            QVERIFY(button(dlg, "startButton")->isEnabled());
            QVERIFY(child(dlg, "outputPathEdit")->isEnabled());
            QVERIFY(child(dlg, "sourcePathEdit")->isEnabled());
            continue;
        }
        QVERIFY2((bytes.rfind(kOld, 0) == 0) == c.keepsOld, c.name);
        // 10 frames at 10 fps, written at 30 fps up to the probed end: 29 frames of 16 bytes.
        QCOMPARE(bytes.size(), (c.keepsOld ? qstrlen(kOld) : 0) + size_t{29 * 16});
        QCOMPARE(dlg.settings().append, c.answer == OverwriteAnswer::Append || (c.appendTicked && !*c.asked));

        // A second Start over the file this window has just written asks nothing.
        questions.asked.clear();
        button(dlg, "startButton")->click();
        QVERIFY(waitForRunEnd(dlg));
        QVERIFY2(questions.asked.isEmpty(), c.name);
    }
}

// A Start over a file this window wrote goes on without asking only where it
// would take up its own run again: the same source, the file as that run
// left it. Frames of another source, or a file rewritten since, are asked
// about, and Cancel keeps them.
void RunEndTest::startOverAnotherRunsFramesAsks() {
    struct Case {
        const char* name;
        bool otherSource;  // the second Start reads another clip
        bool rewritten;    // someone else writes the file between the Starts
        bool asks;
    };
    const Case cases[] = {
        {"the same source again", false, false, false},
        {"another source", true, false, true},
        {"the same source, the file rewritten since", false, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString out = dir_.filePath(QStringLiteral("again%1.bin").arg(++n));
        ConvertJob job;
        MainWindow dlg(job);
        MessageLog log;
        log.attach(dlg);
        Questions questions;
        questions.attach(dlg);
        questions.answer = OverwriteAnswer::Cancel;
        useQuickRuns(dlg);
        chooseFiles(dlg, clip_, out);
        typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("16"));
        typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("8"));
        button(dlg, "startButton")->click();
        QVERIFY(waitForRunEnd(dlg));
        QVERIFY2(questions.asked.isEmpty(), c.name);
        if (c.rewritten) {
            QTest::qWait(20);  // a time stamp of its own, on coarse clocks too
            QVERIFY(writeText(out, "someone else's bytes"));
        }
        const std::string kept = readAll(out);

        if (c.otherSource) chooseFiles(dlg, otherClip_, out);
        button(dlg, "startButton")->click();
        QVERIFY(waitForRunEnd(dlg));
        QCOMPARE(questions.asked.size(), qsizetype{c.asks ? 1 : 0});
        if (c.asks) QVERIFY2(readAll(out) == kept, c.name);
    }
}

// The question itself, as a user meets it: Return takes what "添加" says
// (append when ticked, replace when not), Escape cancels; the file's length
// shows which was done.
void RunEndTest::theRealQuestionsDefaultFollowsAdd() {
    constexpr char kOld[] = "someone else's bytes";
    struct Case {
        const char* name;
        bool appendTicked;
        Qt::Key key;
        size_t length;  // of the file afterwards
    };
    const size_t run = 29 * 16, old = qstrlen(kOld);
    const Case cases[] = {
        {"ticked, Return", true, Qt::Key_Return, old + run},
        {"not ticked, Return", false, Qt::Key_Return, run},
        {"ticked, Escape", true, Qt::Key_Escape, old},
        {"not ticked, Escape", false, Qt::Key_Escape, old},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString out = dir_.filePath(QStringLiteral("asked%1.bin").arg(++n));
        QVERIFY(writeText(out, kOld));
        ConvertJob job;
        MainWindow dlg(job);
        MessageLog log;
        log.attach(dlg);
        useQuickRuns(dlg);
        chooseFiles(dlg, clip_, out);
        typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("16"));
        typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("8"));
        if (c.appendTicked) button(dlg, "appendCheck")->click();

        // The box opens modal inside the click: the key goes to it from there.
        bool answered = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            poll.stop();
            answered = true;
            QTest::keyClick(box, c.key);
        });
        poll.start();
        button(dlg, "startButton")->click();
        poll.stop();
        QVERIFY2(answered, c.name);
        QVERIFY(waitForRunEnd(dlg));
        QVERIFY2(log.shown.empty(), c.name);
        QVERIFY2(readAll(out).size() == c.length,
                 qPrintable(QStringLiteral("%1: %2 bytes").arg(c.name).arg(readAll(out).size())));
    }
}

// After the run: done with frames, bytes and the output's name; stopped; or
// failed and why. A preview says it ended. The figures while running are
// status_line_test's.
void RunEndTest::theStatusLineSaysHowTheRunEnded() {
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    useQuickRuns(dlg);
    const QString out = dir_.filePath(QStringLiteral("done.bin"));
    chooseFiles(dlg, clip_, out);
    typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("16"));
    typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("8"));
    QVERIFY(!child(dlg, "statusLabel")->toolTip().isEmpty());

    button(dlg, "startButton")->click();
    QVERIFY(waitForRunEnd(dlg));
    QCOMPARE(status(dlg), QStringLiteral("完成：29 帧，464 字节，写入 done.bin"));

    // Paused, then stopped: what was written by then, and the word for a stop.
    // The run holds itself at its first round, so it cannot end on its own
    // before the stop however fast it goes.
    const QString slow = dir_.filePath(QStringLiteral("slow.bin"));
    chooseFiles(dlg, longClip_, slow);
    useHeldRuns(dlg);
    button(dlg, "startButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(button(dlg, "startButton")->isEnabled() &&
                                 button(dlg, "startButton")->text() == QStringLiteral("继续"),
                             kRunTimeoutMs);
    button(dlg, "stopButton")->click();
    QVERIFY(waitForRunEnd(dlg));
    useQuickRuns(dlg);
    const QString stopped = status(dlg);
    QVERIFY2(stopped.startsWith(QStringLiteral("已停止：")), qPrintable(stopped));
    QVERIFY2(stopped.endsWith(QStringLiteral(" 字节，写入 slow.bin")), qPrintable(stopped));
    QVERIFY2(stopped.contains(QStringLiteral("%1 字节").arg(QFile(slow).size())),
             qPrintable(stopped));
    // 300 frames at 10 fps make 900 frames of 16 bytes at 30 fps: the stop came first.
    QVERIFY(QFile(slow).size() < 900 * 16);

    // A folder that is not there: the run fails, and the line says why.
    chooseFiles(dlg, clip_, dir_.filePath(QStringLiteral("no such folder/x.bin")));
    button(dlg, "startButton")->click();
    QVERIFY(waitForRunEnd(dlg));
    QTRY_COMPARE(log.shown.size(), size_t{1});
    QVERIFY2(status(dlg).startsWith(QStringLiteral("失败：无法打开目标文件！")),
             qPrintable(status(dlg)));

    button(dlg, "sourcePreviewButton")->click();
    QVERIFY(waitForRunEnd(dlg));
    QCOMPARE(status(dlg), QStringLiteral("预览结束"));
}

QTEST_MAIN(RunEndTest)
#include "run_end_test.moc"
