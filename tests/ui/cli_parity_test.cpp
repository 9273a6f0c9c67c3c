// The window and glyphex-cli over the same clip and settings write the same
// bytes. The window's run keeps its fixed waits and the command line's does
// not; neither may change what is written.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QDoubleSpinBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <functional>

#include "core/settings_schema.h"
#include "encode/modulo_rule.h"
#include "encode/panel_presets.h"
#include "tests/support/clip_fixture.h"
#include "tests/ui/ui_test_util.h"
#include "types/output_fit.h"
#include "ui/looks_dlg.h"
#include "ui/panel_dlg.h"
#include "ui/rules_dlg.h"

using namespace uitest;

namespace {

// Bounds each wait on its own: once for the window's run, once for the command line's process.
constexpr int kRunTimeoutMs = 60000;

// Chooses the rule in the rules dialog, as the user clicks it.
void chooseRule(MainWindow& dlg, std::vector<RulesItem> radios) {
    // The handler stays in dlg after this function returns, so it holds its own copy of the
    // radios. It must be in place before the button is clicked, since the click leads to it.
    dlg.openRules = [radios](CRulesDlg& rules) {
        for (RulesItem id : radios) rules.radio(id)->click();
        rules.okButton()->click();
        return rules.result();
    };
    button(dlg, "rulesButton")->click();
}

// Types a level and waits until it has settled on its slider.
void typeLevel(MainWindow& dlg, const char* field, const char* slider, const char* value,
               int position) {
    typeInto(edit(dlg, field), QString::fromUtf8(value));
    // The position is in the slider's own steps, not the typed unit: a threshold of 100 is
    // position 10000. The field settles a little after the typing, so this polls instead of
    // comparing once.
    QTRY_COMPARE(child<QSlider>(dlg, slider)->value(), position);
}

// Makes choices in the looks dialog, reached from the context menu, and closes it with OK.
void chooseLooks(MainWindow& dlg, std::function<void(CLooksDlg&)> choose) {
    // The choices are made before OK is clicked, so they are in the dialog when it closes. The
    // handler keeps its own copy of choose.
    dlg.openLooks = [choose](CLooksDlg& looks) {
        choose(looks);
        looks.okButton()->click();
        return looks.result();
    };
    dlg.looksAction()->trigger();
}

// Chooses the C array's name, layout and PROGMEM in the panel dialog.
void chooseCArray(MainWindow& dlg, const char* name, int layout, bool progmem) {
    // The cases pair layout 1 with "--c-layout frames" and layout 0 with a command line that names
    // no layout.
    dlg.openPanel = [=](CPanelDlg& panel) {
        typeInto(panel.nameEdit(), QString::fromLatin1(name));
        panel.layoutBox()->setCurrentIndex(layout);
        panel.progmemBox()->setChecked(progmem);
        panel.okButton()->click();
        return panel.result();
    };
    dlg.panelAction()->trigger();
}

// Gives the panel dialog's fields made from rows their rows' texts (a
// combo box by its choice's name), with a preset when one is named.
void choosePanelFields(MainWindow& dlg, const char* preset,
                       std::vector<std::pair<const char*, const char*>> fields) {
    dlg.openPanel = [=](CPanelDlg& panel) {
        // The preset is chosen before the fields are set, so a field named in the list has the
        // last word over it. The box has one entry ahead of the presets, which puts preset i at
        // index i + 1: the first preset is index 1.
        if (preset) {
            const auto& presets = panelPresets();
            for (size_t i = 0; i < presets.size(); ++i)
                if (std::string(presets[i].name) == preset)
                    panel.presetBox()->setCurrentIndex(static_cast<int>(i) + 1);
        }
        for (const auto& [key, value] : fields) {
            // The dialog's widgets carry their setting's key as object name, so one word finds
            // both the widget and its row. The widget's class then decides how the text is read: a
            // number, "1" for checked, or a choice's name.
            QWidget* w = panel.findChild<QWidget*>(QString::fromLatin1(key));
            if (auto* box = qobject_cast<QSpinBox*>(w)) {
                box->setValue(std::stoi(value));
            } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
                box->setChecked(std::string(value) == "1");
            } else if (auto* box = qobject_cast<QComboBox*>(w)) {
                // The place of the name in its row is used as the index in the box, so the box
                // must list its choices in the row's order.
                const std::vector<std::string> names = settingRow(key).names();
                box->setCurrentIndex(static_cast<int>(
                    std::find(names.begin(), names.end(), value) - names.begin()));
            }
        }
        panel.okButton()->click();
        return panel.result();
    };
    dlg.panelAction()->trigger();
}

}  // namespace

// One slot walks a table of cases. A check that fails in the slot itself ends it, and the cases
// after that one do not run; the case's name in the message tells which one it was.
class CliParityTest : public QObject {
    Q_OBJECT
private slots:
    void windowAndCommandLineWriteTheSameBytes();
};

// Each case is run twice over one clip: first by clicks in a new window, then by a glyphex-cli
// process with the matching options. The two output files are then compared byte by byte.
void CliParityTest::windowAndCommandLineWriteTheSameBytes() {
#ifndef GLYPHEX_CLI
    // GLYPHEX_CLI is the program's path as a string literal, set by the build. Without it the
    // whole body below is left out.
    QSKIP("glyphex-cli is not built");
#else
    fixture::TempDir temp;
    // A folder with a Chinese name, for both front ends.
    const QString dir = QString::fromStdString(temp.folder("对照 样本"));
    QVERIFY(QDir().mkpath(dir));
    const QString clip = dir + QStringLiteral("/片段.avi");
    // 40 frames at 10 a second last 4 seconds. The cases count on it: "--end 4" is the whole clip,
    // and 2.5 seconds is frame 25.
    QVERIFY(fixture::writeNumberedClip(clip.toStdString(), 40, 10));

    // setUp and options must say the same thing in two ways. What both leave out rests on each
    // front end's defaults, so those are compared as well. The width, height and scan mode serve
    // only the size check, which frames = 0 turns off, as for C text and compressed streams.
    struct Case {
        const char* name;
        const char* output;  // file name; its extension picks the format in both
        std::function<void(MainWindow&)> setUp;
        QStringList options;
        uint32_t frames;  // for the raw files: how many packed frames they hold
        uint32_t width, height;
        int32_t scanMode;
        // A player beside the output: its sketch, named after each folder, is the same too.
        bool player = false;
    };
    const Case cases[] = {
        {"C array, threshold, inverted, a chosen rule, repeated frames",
         "c.c",
         [](MainWindow& dlg) {
             typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("64"));
             typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("32"));
             typeInto(edit(dlg, "outputRateEdit"), QStringLiteral("15"));
             button(dlg, "thresholdRadio")->click();
             typeLevel(dlg, "thresholdEdit", "thresholdSlider", "100", 10000);
             button(dlg, "invertCheck")->click();
             chooseRule(dlg,
                        {RulesItem::MhbvRadio, RulesItem::RuldRadio, RulesItem::MsbFirstRadio});
             // The code shown in the window is the one handed to --rule, so a click that did not
             // take is noticed here and not first in the bytes.
             QCOMPARE(edit(dlg, "ruleCodeEdit")->text(), QStringLiteral("MHBV-RULD-M-N"));
         },
         {"--size", "64x32", "--rate", "15", "--algorithm", "threshold", "--threshold", "100",
          "--invert", "--rule", "MHBV-RULD-M-N"},
         0,
         64,
         32,
         MHBV},
        {"raw, cropped, multi-threshold, dropped frames",
         "crop.bin",
         [](MainWindow& dlg) {
             // The cases that type a crop or a time range click this box first; the size and rate
             // fields are typed without it.
             button(dlg, "modifyCheck")->click();
             typeInto(edit(dlg, "cropXEdit"), QStringLiteral("20"));
             typeInto(edit(dlg, "cropYEdit"), QStringLiteral("10"));
             typeInto(edit(dlg, "cropWidthEdit"), QStringLiteral("100"));
             typeInto(edit(dlg, "cropHeightEdit"), QStringLiteral("80"));
             typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("48"));
             typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("40"));
             // Half the clip's rate: 4 seconds at 5 a second make the 20 frames given below.
             typeInto(edit(dlg, "outputRateEdit"), QStringLiteral("5"));
             // The algorithm comes before the level, because the gray slider's scale follows the
             // algorithm. Here a unit is 50 steps, so 6 lands on 300.
             button(dlg, "multiThresholdRadio")->click();
             typeLevel(dlg, "grayEdit", "graySlider", "6", 300);
         },
         // The window's range ends at the probed length; the command line's own
         // default runs to the end of the source, which with dropped frames can
         // yield one frame more.
         {"--crop", "20,10,100,80", "--size", "48x40", "--rate", "5", "--algorithm",
          "multi-threshold", "--gray", "6", "--end", "4"},
         20,
         48,
         40,
         MHBH},
        {"raw, four-direction diffusion, a time range, vertical bytes",
         "range.bin",
         [](MainWindow& dlg) {
             button(dlg, "modifyCheck")->click();
             typeInto(edit(dlg, "startTimeEdit"), QStringLiteral("1"));
             typeInto(edit(dlg, "endTimeEdit"), QStringLiteral("2.5"));
             // At 10 frames a second, 1 and 2.5 seconds become frames 10 and 25. The end was typed
             // last, so once it has settled the start can be compared without waiting. At an
             // output rate of 10 the range gives 25 - 10 = 15 frames.
             QTRY_COMPARE(dlg.settings().endFrame, 25u);
             QCOMPARE(dlg.settings().startFrame, 10u);
             typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("40"));
             typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("20"));
             typeInto(edit(dlg, "outputRateEdit"), QStringLiteral("10"));
             // No bit order is clicked: the L in the code below is what the dialog starts with.
             chooseRule(dlg, {RulesItem::MvbhRadio, RulesItem::RdluRadio});
             QCOMPARE(edit(dlg, "ruleCodeEdit")->text(), QStringLiteral("MVBH-RDLU-L-N"));
         },
         {"--start", "1", "--end", "2.5", "--size", "40x20", "--rate", "10", "--rule",
          "MVBH-RDLU-L-N"},
         15,
         40,
         20,
         MVBH},
        {"raw, standard diffusion, a threshold between two slider steps",
         "offstep.bin",
         [](MainWindow& dlg) {
             typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("48"));
             typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("24"));
             button(dlg, "standardDiffusionRadio")->click();
             // The slider holds hundredths: 100.257 settles on position 10025.
             typeLevel(dlg, "thresholdEdit", "thresholdSlider", "100.257", 10025);
         },
         {"--size", "48x24", "--algorithm", "standard", "--threshold", "100.257", "--end", "4"},
         0,
         48,
         24,
         MHBH},
        {"raw, a time range at a rate that repeats frames unevenly",
         "upsampled.bin",
         [](MainWindow& dlg) {
             button(dlg, "modifyCheck")->click();
             typeInto(edit(dlg, "startTimeEdit"), QStringLiteral("0.5"));
             typeInto(edit(dlg, "endTimeEdit"), QStringLiteral("2.3"));
             // 0.5 and 2.3 seconds at 10 a second are frames 5 and 23.
             QTRY_COMPARE(dlg.settings().endFrame, 23u);
             QCOMPARE(dlg.settings().startFrame, 5u);
             typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("40"));
             typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("20"));
             // 25 against 10 is 2.5 output frames for each source frame, so some are shown twice
             // and some three times. The 1.8 seconds of the range make 1.8 * 25 = 45 frames.
             typeInto(edit(dlg, "outputRateEdit"), QStringLiteral("25"));
         },
         {"--start", "0.5", "--end", "2.3", "--size", "40x20", "--rate", "25"},
         // Output frames 12 .. 56: a round of repeats steps past the end.
         45,
         40,
         20,
         MHBH},
        {"raw, held Floyd-Steinberg, tone and a fit with white bars",
         "looks.bin",
         [](MainWindow& dlg) {
             typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("64"));
             typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("24"));
             typeInto(edit(dlg, "outputRateEdit"), QStringLiteral("10"));
             chooseLooks(dlg, [](CLooksDlg& looks) {
                 // The box is indexed by the enum's value, so its entries must stand in the enum's
                 // order; the fit box further down is used the same way.
                 looks.algorithmBox()->setCurrentIndex(
                     static_cast<int>(BinariseAlgorithm::FloydSteinberg));
                 // These fields are found by the same words that the command line's options use
                 // after their dashes.
                 looks.field<QSpinBox>("hold")->setValue(16);
                 looks.field<QDoubleSpinBox>("brightness")->setValue(-10);
                 looks.field<QDoubleSpinBox>("contrast")->setValue(1.5);
                 looks.field<QDoubleSpinBox>("gamma")->setValue(1.2);
                 // A click toggles, so this counts on the box starting clear; the other side
                 // passes --auto-levels.
                 looks.field<QCheckBox>("auto-levels")->click();
                 looks.field<QComboBox>("fit")->setCurrentIndex(static_cast<int>(OutputFit::Fit));
                 looks.field<QComboBox>("bar-color")->setCurrentIndex(1);
             });
             QVERIFY(dlg.settings().algorithm == BinariseAlgorithm::FloydSteinberg);
             // Floyd-Steinberg is none of the main window's four radios, so choosing it in the
             // dialog has to leave all of them unchecked.
             for (const char* radio : {"fourDirectionRadio", "standardDiffusionRadio",
                                       "multiThresholdRadio", "thresholdRadio"})
                 QVERIFY(!button(dlg, radio)->isChecked());
         },
         {"--size",  "64x24",       "--rate",
          "10",      "--algorithm", "floyd-steinberg",
          "--hold",  "16",          "--brightness",
          "-10",     "--contrast",  "1.5",
          "--gamma", "1.2",         "--auto-levels",
          "--fit",   "fit",         "--bar-color",
          "white",   "--end",       "4"},
         40,
         64,
         24,
         MHBH},
        // A header is C text named after its file, in both.
        {"header, unnamed", "walk-01.h",
         [](MainWindow& dlg) {
             // No name is given on either side, and walk-01 is no C identifier because of its
             // hyphen. Both front ends have to make the same array name out of it.
             typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("32"));
             typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("16"));
         },
         {"--size", "32x16", "--end", "4"}, 0, 32, 16, MHBH},
        // The C options reach the window through a settings file.
        {"header, named, framed, PROGMEM, from a settings file", "framed.h",
         [](MainWindow& dlg) {
             const QString ini = QDir::tempPath() + QStringLiteral("/glyphex-parity-c.ini");
             QFile file(ini);
             QVERIFY(file.open(QIODevice::WriteOnly));
             file.write("glyphex-settings = 1\nwidth = 24\nheight = 16\nname = clip\n"
                        "c-layout = frames\nprogmem = 1\n");
             // Closing writes out what the file object still buffers, so the window reads the
             // complete file.
             file.close();
             dlg.chooseSettingsToLoad = [ini] { return ini; };
             // The clip and the output path were chosen before this load and the file names
             // neither, so both have to survive it.
             button(dlg, "loadSettingsButton")->click();
             QCOMPARE(edit(dlg, "outWidthEdit")->text(), QStringLiteral("24"));
         },
         {"--size", "24x16", "--name", "clip", "--c-layout", "frames", "--progmem", "--end", "4"},
         0, 24, 16, MHBH},
        // The same choices made in the panel dialog.
        {"header, named, framed, PROGMEM, from the panel dialog", "dialog.h",
         [](MainWindow& dlg) {
             typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("24"));
             typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("16"));
             chooseCArray(dlg, "clip", 1, true);
         },
         {"--size", "24x16", "--name", "clip", "--c-layout", "frames", "--progmem", "--end", "4"},
         0, 24, 16, MHBH},
        {"C array, named, PROGMEM, from the panel dialog", "dialog.c",
         [](MainWindow& dlg) {
             typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("16"));
             typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("8"));
             chooseCArray(dlg, "logo", 0, true);
         },
         {"--size", "16x8", "--name", "logo", "--progmem", "--end", "4"}, 0, 16, 8, MHBH},
        // The stream and the player from the panel dialog's fields.
        {"compressed stream, version 2, key frames, from the panel dialog", "stream.bin",
         [](MainWindow& dlg) {
             typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("48"));
             typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("24"));
             choosePanelFields(dlg, nullptr,
                               {{"compress", "1"}, {"key-every", "5"}, {"stream-version", "2"}});
             // Confirms that the dialog's choice reached the settings before the run starts.
             QVERIFY(dlg.settings().stream.compress);
         },
         {"--size", "48x24", "--compress", "--key-every", "5", "--stream-version", "2", "--end",
          "4"},
         0, 48, 24, MHBH},
        // The command line takes the player's panel from a settings file, as
        // its --player takes it from the preset.
        {"a player's stream header for a Nano, from the panel dialog", "player.h",
         [](MainWindow& dlg) {
             // The window does not load this file. It is written here for the command line, whose
             // options name the same path, so setUp has to run before the process starts. The
             // window gets the same panel and board from the dialog's fields.
             const QString ini = QDir::tempPath() + QStringLiteral("/glyphex-parity-player.ini");
             QFile file(ini);
             QVERIFY(file.open(QIODevice::WriteOnly));
             file.write("glyphex-settings = 1\nplayer-panel = ssd1306\nboard = nano\n");
             file.close();
             // No size is typed in this case: the preset brings it, as --preset does on the other
             // side.
             choosePanelFields(dlg, "ssd1306-128x32",
                               {{"compress", "1"}, {"player-panel", "ssd1306"}, {"board", "nano"}});
             QVERIFY(dlg.settings().stream.player == PlayerPanel::Ssd1306);
         },
         {"--settings", QDir::tempPath() + QStringLiteral("/glyphex-parity-player.ini"),
          "--preset", "ssd1306-128x32", "--compress", "--end", "4"},
         0, 128, 32, MVBH, true},
        {"C array, named", "named.c",
         [](MainWindow& dlg) {
             const QString ini = QDir::tempPath() + QStringLiteral("/glyphex-parity-named.ini");
             QFile file(ini);
             QVERIFY(file.open(QIODevice::WriteOnly));
             file.write("glyphex-settings = 1\nwidth = 16\nheight = 8\nname = logo\n");
             file.close();
             dlg.chooseSettingsToLoad = [ini] { return ini; };
             button(dlg, "loadSettingsButton")->click();
         },
         {"--size", "16x8", "--name", "logo", "--end", "4"}, 0, 16, 8, MHBH},
    };
    // The same file name in two folders: a header's name comes from it.
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/window")));
    // The two folders also keep the second run from overwriting the first one's output, and their
    // names become the names of the players' sketches.
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/cli")));
    for (const Case& c : cases) {
        const QString windowOut = dir + QStringLiteral("/window/") + QString::fromUtf8(c.output);
        const QString cliOut = dir + QStringLiteral("/cli/") + QString::fromUtf8(c.output);

        // A new job and window for each case, so no choice carries over from the one before. The
        // job is declared first and so outlives the window that was given it.
        ConvertJob job;
        MainWindow dlg(job);
        MessageLog log;
        // Attached before anything is chosen, so a message shown during the set-up, at the start
        // or after the run is still in the log when it is checked.
        log.attach(dlg);
        // Sets how soon a typed field settles; the level and time cases wait for that.
        dlg.settleIntervalMs = 20;
        dlg.show();
        // Qt gives keyboard focus only within the active window, so the typing waits for it.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // The source comes before the case's own choices: typed times turn into frames at the rate
        // found in the clip.
        chooseFiles(dlg, clip, windowOut);
        c.setUp(dlg);
        button(dlg, "startButton")->click();
        // The run goes on after the click returns. qWaitFor keeps handling events meanwhile, which
        // the window needs in order to finish, and the wait ends only when the run is over and the
        // progress timer has stopped.
        QVERIFY2(QTest::qWaitFor([&] { return !dlg.runActive() && !dlg.progressTimerActive(); },
                                 kRunTimeoutMs),
                 c.name);
        QVERIFY2(log.shown.empty(), c.name);

        QProcess cli;
        cli.start(QStringLiteral(GLYPHEX_CLI),
                  QStringList{"convert", clip, "-o", cliOut, "--quiet"} + c.options);
        // Also false when the program could not be started.
        QVERIFY2(cli.waitForFinished(kRunTimeoutMs), c.name);
        // The exit code means something only after a normal exit, so that is asked first. What the
        // program wrote to its error output becomes the failure message.
        QVERIFY2(cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0,
                 cli.readAllStandardError().constData());

        const std::vector<uint8_t> fromWindow = fixture::readFile(windowOut.toStdString());
        const std::vector<uint8_t> fromCli = fixture::readFile(cliOut.toStdString());
        // Two empty results would compare equal, so one side is first shown to hold something.
        QVERIFY2(!fromWindow.empty(), c.name);
        // On a difference the message shows up to 300 bytes of the window's file, enough to read
        // the head of a C array.
        QVERIFY2(fromWindow == fromCli,
                 qPrintable(QString::fromUtf8(c.name) + QStringLiteral(":\n") +
                            QString::fromUtf8(reinterpret_cast<const char*>(fromWindow.data()),
                                              std::min<int>(300, fromWindow.size()))));
        // The player's sketch is named after the folder it stands in: window/window.ino and
        // cli/cli.ino. The names differ but the contents must not.
        if (c.player) {
            const std::vector<uint8_t> sketch =
                fixture::readFile((dir + QStringLiteral("/window/window.ino")).toStdString());
            QVERIFY2(!sketch.empty(), c.name);
            const QString cliSketch = dir + QStringLiteral("/cli/cli.ino");
            QVERIFY2(sketch == fixture::readFile(cliSketch.toStdString()), c.name);
        }
        // Equal files could still both be a frame short, so the raw cases also check the size
        // against the table: the cropped case must hold exactly 20 packed frames of 48x40.
        if (c.frames != 0) {
            QCOMPARE(fromWindow.size(),
                     size_t{c.frames} * packedSize(c.width, c.height, c.scanMode));
        }
    }
#endif
}

QTEST_MAIN(CliParityTest)
#include "cli_parity_test.moc"
