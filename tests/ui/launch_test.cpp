// The window's command line: glyphex FILE opens FILE as "打开" would, and
// --help and --version end the program before any window.
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <mutex>
#include <opencv2/core.hpp>
#include <optional>

#include "core/convert_job.h"
#include "tests/ui/ui_test_util.h"
#include "ui/launch_options.h"

using namespace uitest;

// Follows the command line from parsing to effect. readLaunchOptions() turns the arguments into a
// source path and an optional exit code; the tests check that result by itself, pass the path to
// MainWindow::openSource(), and run the built program for the answers that need no window. Opening
// by name is measured against a second window that goes through chooseFiles(), so the two ways
// must give the same fields and picture.
class LaunchTest : public QObject {
    Q_OBJECT

private slots:
    void readsTheCommandLine();
    void aNamedFileIsOpenedAsTheChooserWould();
    void aNamedFileThatDoesNotOpenIsTold();
    void helpAndVersionEndTheProgram();
};

void LaunchTest::readsTheCommandLine() {
    struct Case {
        QStringList arguments;
        QString source;
        // Empty when the window is to open, otherwise the code the program ends with.
        std::optional<int> exitCode;
    };
    const QString here = QDir::currentPath();
    // Relative names are completed with the current folder and absolute ones stay as they are.
    // After "--" a leading dash no longer marks an option, so "-odd.avi" is a file. Two files are
    // an error, and then neither is kept as the source.
    const Case cases[] = {
        {{"glyphex"}, {}, std::nullopt},
        {{"glyphex", "clip.mp4"}, here + "/clip.mp4", std::nullopt},
        {{"glyphex", "/tmp/a b.png"}, "/tmp/a b.png", std::nullopt},
        {{"glyphex", "--", "-odd.avi"}, here + "/-odd.avi", std::nullopt},
        {{"glyphex", "--help"}, {}, 0},
        {{"glyphex", "--help-all"}, {}, 0},
        {{"glyphex", "--version"}, {}, 0},
        {{"glyphex", "--bogus"}, {}, 2},
        {{"glyphex", "a.avi", "b.avi"}, {}, 2},
    };
    for (const auto& c : cases) {
        const LaunchOptions launch = readLaunchOptions(c.arguments);
        QCOMPARE(launch.source, c.source);
        QCOMPARE(launch.exitCode.value_or(-1), c.exitCode.value_or(-1));
    }
}

void LaunchTest::aNamedFileIsOpenedAsTheChooserWould() {
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.avi"));
    QVERIFY(writeClip(clip.toStdString(), 12, 25, 96, 72));
    // A relative name, as a shell passes it.
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process, so it is changed only for the parsing. The
    // clip is opened after it is put back, which works only if the parsed path is already
    // absolute.
    QDir::setCurrent(dir.path());
    const LaunchOptions launch = readLaunchOptions({"glyphex", "clip.avi"});
    QDir::setCurrent(before);
    QVERIFY(!launch.exitCode);

    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    dlg.openSource(launch.source);
    QVERIFY(log.shown.empty());

    // The chooser's way, in a second window, for the same figures.
    ConvertJob chosenJob;
    MainWindow chosen(chosenJob);
    chooseFiles(chosen, clip);
    struct Case {
        const char* field;
        // Null where there is no fixed text to expect; such a field is only compared between the
        // two windows.
        const char* shown;
    };
    const Case cases[] = {
        {"sourcePathEdit", nullptr}, {"sourceRateEdit", "25"},   {"cropWidthEdit", "96"},
        {"cropHeightEdit", "72"},    {"startTimeEdit", nullptr}, {"endTimeEdit", nullptr},
        {"outputPathEdit", nullptr},
    };
    for (const auto& c : cases) {
        const QString text = edit(dlg, c.field)->text();
        QCOMPARE(text, edit(chosen, c.field)->text());
        if (c.shown) QCOMPARE(text, QString::fromLatin1(c.shown));
    }
    QCOMPARE(edit(dlg, "sourcePathEdit")->text(), clip);
    QVERIFY(edit(dlg, "outputPathEdit")->text().startsWith(dir.filePath(QStringLiteral("clip"))));
    // The clip was written with 12 frames, at the rate and size the table expects.
    QCOMPARE(dlg.settings().frameCount, 12);
    QVERIFY(button(dlg, "startButton")->isEnabled());
    // The first frame in the source pane, not the startup picture any more.
    std::lock_guard lock(dlg.panes().mutex);
    // Both windows' picture locks are held while the images are compared, since the comparison
    // reads the two together.
    std::lock_guard chosenLock(chosen.panes().mutex);
    // NORM_INF is the largest difference of any pixel value, so 0 means the pictures are
    // identical.
    QVERIFY(cv::norm(dlg.panes().input, chosen.panes().input, cv::NORM_INF) == 0);
}

void LaunchTest::aNamedFileThatDoesNotOpenIsTold() {
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    dlg.openSource(QDir::current().filePath(QStringLiteral("no-such-clip.avi")));
    QCOMPARE(log.shown.size(), size_t{1});
    // An error and not a warning, unlike the refusal of Start without a source; Start must also
    // stay disabled afterwards.
    QCOMPARE(log.shown.front().second, QMessageBox::Critical);
    QVERIFY(!button(dlg, "startButton")->isEnabled());
}

// Runs the real executable, since exit codes and output streams show only from outside the
// process.
void LaunchTest::helpAndVersionEndTheProgram() {
    struct Case {
        QStringList arguments;
        int exitCode;
        QString inStdout;
    };
    const Case cases[] = {
        {{"--version"}, 0, QStringLiteral("glyphex " GLYPHEX_VERSION "\n")},
        {{"--help"}, 0, QStringLiteral("[FILE]")},
        {{"--help"}, 0, QStringLiteral("--lang <en|zh>")},
        {{"--lang", "en", "-h"}, 0, QStringLiteral("[FILE]")},
        {{"--help-all"}, 0, QStringLiteral("[FILE]")},
        {{"--bogus"}, 2, {}},
        {{"--lang", "fr"}, 2, {}},
    };
    for (const auto& c : cases) {
        QProcess program;
        // An answer without a window is given without a display too (as over ssh).
        if (c.exitCode == 0) {
            // Starts from the full environment and takes out only the display settings, so that
            // the program still finds its libraries.
            QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                bare.remove(QString::fromLatin1(name));
            program.setProcessEnvironment(bare);
        }
        program.start(QStringLiteral(GLYPHEX_PATH), c.arguments);
        // False after 30 seconds without an end, so a program that opened a window and waited
        // would fail here.
        QVERIFY(program.waitForFinished(30000));
        // Checked first, because the exit code means nothing after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), c.exitCode);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        QVERIFY2(out.contains(c.inStdout), qPrintable(out));
        // A refused command line has to explain itself on the error stream, while help and version
        // answer on standard output.
        if (c.exitCode != 0) QVERIFY(!program.readAllStandardError().isEmpty());
    }
}

QTEST_MAIN(LaunchTest)
#include "launch_test.moc"
