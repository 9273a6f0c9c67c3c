// "保存设置" and "载入设置": a saved file brings a fresh window back to the same
// settings, converts to the same bytes there and in glyphex-cli --settings, and
// a refused file leaves the window as it was.
#include <sys/stat.h>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <fstream>
#include <functional>
#include <iterator>

#include "core/settings_file.h"
#include "tests/support/clip_fixture.h"
#include "tests/ui/ui_test_util.h"

using namespace uitest;

namespace {

// Limits the window's run and the command line process separately, so one case may take up to
// twice this long.
constexpr int kRunTimeoutMs = 60000;

// Types a level and waits until its slider has followed. The position is in the slider's own
// units, which differ by control: "100" means 10000 on thresholdSlider, "6" means 300 on
// graySlider. A mismatch marks the test failed but returns only from this helper, so the caller
// runs on.
void typeLevel(MainWindow& dlg, const char* field, const char* slider, const char* value,
               int position) {
    typeInto(edit(dlg, field), QString::fromUtf8(value));
    QTRY_COMPARE(child<QSlider>(dlg, slider)->value(), position);
}

// Starts a conversion to output and waits for it to end.
bool convert(MainWindow& dlg, const QString& output) {
    // Captured by value because the window keeps this chooser after the function has returned.
    dlg.chooseOutputFile = [output] { return output; };
    button(dlg, "outputOpenButton")->click();
    button(dlg, "startButton")->click();
    // Waits for both the run and the progress timer to stop. Gives false if either is still going
    // at the timeout.
    return QTest::qWaitFor([&] { return !dlg.runActive() && !dlg.progressTimerActive(); },
                           kRunTimeoutMs);
}

}  // namespace

// Each slot makes its own temporary folder and windows, so none relies on what another left
// behind.
class SettingsFileTest : public QObject {
    Q_OBJECT
private slots:
    void aSavedFileConvertsAlikeInTheWindowAndTheCommandLine();
    void aRefusedFileChangesNothing();
    void aSharedFileReplacesNothingOutOfItsFolder();
};

void SettingsFileTest::aSavedFileConvertsAlikeInTheWindowAndTheCommandLine() {
    fixture::TempDir temp;
    // The space and the Chinese characters end up in the clip, settings and output paths, so the
    // settings file and the command line both have to carry them intact.
    const QString dir = QString::fromStdString(temp.folder("设置 样本"));
    QVERIFY(QDir().mkpath(dir));
    const QString clip = dir + QStringLiteral("/片段.avi");
    QVERIFY(fixture::writeNumberedClip(clip.toStdString(), 40, 10));

    // The name labels failed checks, and setUp makes its choices through the controls, as a user
    // would.
    struct Case {
        const char* name;
        std::function<void(MainWindow&)> setUp;
        const char* range;  // as the file stores it
    };
    const Case cases[] = {
        {"threshold, inverted, repeated frames",
         [](MainWindow& dlg) {
             typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("64"));
             typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("32"));
             typeInto(edit(dlg, "outputRateEdit"), QStringLiteral("15"));
             button(dlg, "thresholdRadio")->click();
             typeLevel(dlg, "thresholdEdit", "thresholdSlider", "100", 10000);
             button(dlg, "invertCheck")->click();
         },
         // No range typed: a file for any clip's whole length.
         "\nstart = 0\nend = 0\n"},
        {"cropped multi-threshold over a time range",
         [](MainWindow& dlg) {
             button(dlg, "modifyCheck")->click();
             typeInto(edit(dlg, "cropXEdit"), QStringLiteral("20"));
             typeInto(edit(dlg, "cropYEdit"), QStringLiteral("10"));
             typeInto(edit(dlg, "cropWidthEdit"), QStringLiteral("100"));
             typeInto(edit(dlg, "cropHeightEdit"), QStringLiteral("80"));
             typeInto(edit(dlg, "startTimeEdit"), QStringLiteral("1"));
             typeInto(edit(dlg, "endTimeEdit"), QStringLiteral("2.5"));
             // Waits until the typed end time has reached the settings: 2.5 seconds at ten frames
             // a second is frame 25.
             QTRY_COMPARE(dlg.settings().endFrame, 25u);
             typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("48"));
             typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("40"));
             typeInto(edit(dlg, "outputRateEdit"), QStringLiteral("5"));
             button(dlg, "multiThresholdRadio")->click();
             typeLevel(dlg, "grayEdit", "graySlider", "6", 300);
         },
         "\nstart = 1.000\nend = 2.500\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString saved = dir + QStringLiteral("/设置%1.ini").arg(n);
        // Chosen in the first window but not written there, as that window never starts a run. The
        // second window writes it.
        const QString windowOut = dir + QStringLiteral("/window%1.bin").arg(n);
        const QString cliOut = dir + QStringLiteral("/cli%1.bin").arg(n);
        ++n;
        {
            // This window is gone before the next one is made, so the settings can reach the
            // second one only through the saved file.
            ConvertJob job;
            MainWindow dlg(job);
            MessageLog log;
            log.attach(dlg);
            // Shortened so that the 100 ms wait below spans five settle intervals.
            dlg.settleIntervalMs = 20;
            // Typed levels settle only in an active window, where the field has the focus.
            dlg.show();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            chooseFiles(dlg, clip, windowOut);
            c.setUp(dlg);
            QTest::qWait(100);  // the typed times and levels settle
            dlg.chooseSettingsToSave = [saved] { return saved; };
            button(dlg, "saveSettingsButton")->click();
            QVERIFY2(log.shown.empty(), c.name);
            // Looks into the file itself, since a range lost on saving could otherwise pass
            // unnoticed when both readers miss it alike.
            const std::string text = fixture::readText(saved.toStdString());
            QVERIFY2(text.find(c.range) != std::string::npos, text.c_str());
        }

        // A fresh window takes everything from the file, source included.
        ConvertJob job;
        MainWindow dlg(job);
        MessageLog log;
        log.attach(dlg);
        dlg.settleIntervalMs = 20;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.chooseSettingsToLoad = [saved] { return saved; };
        button(dlg, "loadSettingsButton")->click();
        QVERIFY2(log.shown.empty(), c.name);
        QCOMPARE(edit(dlg, "sourcePathEdit")->text(), clip);
        // Loading alone must leave the window ready to start, before convert chooses an output.
        QVERIFY2(button(dlg, "startButton")->isEnabled(), c.name);
        QVERIFY2(convert(dlg, windowOut), c.name);
        QVERIFY2(log.shown.empty(), c.name);

#ifdef GLYPHEX_CLI
        QProcess cli;
        // The -o path gives the command line its own output, so the window's bytes stay in place
        // for the comparison.
        cli.start(QStringLiteral(GLYPHEX_CLI),
                  QStringList{"convert", "--settings", saved, "-o", cliOut, "--quiet"});
        QVERIFY2(cli.waitForFinished(kRunTimeoutMs), c.name);
        // Exit code and exit status are both checked, as a crashed process has no meaningful code.
        // Its error output becomes the failure message.
        QVERIFY2(cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0,
                 cli.readAllStandardError().constData());
        const std::vector<uint8_t> fromWindow = fixture::readFile(windowOut.toStdString());
        // Two empty results would compare equal, so the window's output must hold something first.
        QVERIFY2(!fromWindow.empty(), c.name);
        QVERIFY2(fromWindow == fixture::readFile(cliOut.toStdString()), c.name);
#endif
    }
}

void SettingsFileTest::aRefusedFileChangesNothing() {
    fixture::TempDir temp;
    struct Case {
        const char* text;
        QMessageBox::Icon icon;
    };
    // The first text lacks the glyphex-settings line, the second gives it as 7, and the third has
    // a height that is no number. All of them carry a valid width of 16, so a file applied in part
    // would show.
    const Case cases[] = {
        {"width = 16\n", QMessageBox::Warning},
        {"glyphex-settings = 7\nwidth = 16\n", QMessageBox::Warning},
        {"glyphex-settings = 1\nwidth = 16\nheight = tall\n", QMessageBox::Warning},
    };
    for (const Case& c : cases) {
        const std::string path = temp.file("refused.ini");
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the window reads it. Opening also empties what the previous case left.
        std::ofstream(path, std::ios::binary) << c.text;
        ConvertJob job;
        MainWindow dlg(job);
        MessageLog log;
        log.attach(dlg);
        // The settings as file text let one comparison cover everything that the file format
        // stores.
        const std::string before = settingsFileText(dlg.settings());
        dlg.chooseSettingsToLoad = [path] { return QString::fromStdString(path); };
        button(dlg, "loadSettingsButton")->click();
        // Checked before shown[0] is read. A mismatch returns here, so an empty log is never
        // indexed.
        QCOMPARE(log.shown.size(), size_t{1});
        QCOMPARE(log.shown[0].second, c.icon);
        QCOMPARE(settingsFileText(dlg.settings()), before);
        // The field is checked besides the settings, as it could show the file's 16 while the
        // settings kept 380.
        QCOMPARE(edit(dlg, "outWidthEdit")->text(), QStringLiteral("380"));
    }
}

// A settings file from someone else may name an output out of its own folder
// only to make it new: one there already is the user's, so the window says
// so and keeps its own output, taking the other settings. Relative paths are
// the file's folder's. A pipe is no settings file, and is not waited on.
void SettingsFileTest::aSharedFileReplacesNothingOutOfItsFolder() {
    fixture::TempDir temp;
    const QString project = QString::fromStdString(temp.folder("project"));
    const QString victim = QString::fromStdString(temp.folder("victim"));
    QVERIFY(
        fixture::writeNumberedClip((project + QStringLiteral("/clip.avi")).toStdString(), 10, 10));
    // Both files exist before any load, so what separates the refused notes.txt from the accepted
    // inside.bin is the folder, not whether the file is there.
    for (const QString& file :
         {victim + QStringLiteral("/notes.txt"), project + QStringLiteral("/inside.bin")})
        std::ofstream(file.toStdString(), std::ios::binary) << "my notes\n";
    const QString mine = QString::fromStdString(temp.file("mine.bin"));
    struct Case {
        const char* output;
        QString loaded;  // the output the window then has
        bool refused;
    };
    const Case cases[] = {
        {"../victim/notes.txt", mine, true},
        {"../victim/fresh.bin", project + QStringLiteral("/../victim/fresh.bin"), false},
        {"inside.bin", project + QStringLiteral("/inside.bin"), false},
    };
    for (const Case& c : cases) {
        const QString path = project + QStringLiteral("/shared.ini");
        std::ofstream(path.toStdString(), std::ios::binary)
            << "glyphex-settings = 1\nsource = clip.avi\noutput = " << c.output
            << "\nformat = bin\nwidth = 16\nheight = 8\n";
        ConvertJob job;
        MainWindow dlg(job);
        MessageLog log;
        log.attach(dlg);
        // Chosen before the load, so that the refused case has an earlier output to fall back on.
        dlg.chooseOutputFile = [mine] { return mine; };
        button(dlg, "outputOpenButton")->click();
        dlg.chooseSettingsToLoad = [path] { return path; };
        button(dlg, "loadSettingsButton")->click();
        QCOMPARE(log.shown.size(), size_t{c.refused ? 1u : 0u});
        if (c.refused) {
            QCOMPARE(log.shown[0].second, QMessageBox::Warning);
            QVERIFY2(log.shown[0].first.contains(QStringLiteral("notes.txt")),
                     qPrintable(log.shown[0].first));
        }
        QCOMPARE(edit(dlg, "outputPathEdit")->text(), c.loaded);
        // These hold in the refused case too: only the output is left out, while the source and
        // width still come from the file.
        QCOMPARE(edit(dlg, "sourcePathEdit")->text(), project + QStringLiteral("/clip.avi"));
        QCOMPARE(edit(dlg, "outWidthEdit")->text(), QStringLiteral("16"));
    }
    // Read after all the loads, to show that none of them touched the user's file.
    std::ifstream notes((victim + QStringLiteral("/notes.txt")).toStdString());
    QCOMPARE(std::string(std::istreambuf_iterator<char>(notes), {}), std::string("my notes\n"));

    const QString fifo = project + QStringLiteral("/pipe.ini");
    // Nothing opens the pipe for writing, so a plain blocking open for reading would hang the
    // click below.
    QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    const std::string before = settingsFileText(dlg.settings());
    dlg.chooseSettingsToLoad = [fifo] { return fifo; };
    button(dlg, "loadSettingsButton")->click();
    QCOMPARE(log.shown.size(), size_t{1});
    QCOMPARE(settingsFileText(dlg.settings()), before);
}

QTEST_MAIN(SettingsFileTest)
#include "settings_file_test.moc"
