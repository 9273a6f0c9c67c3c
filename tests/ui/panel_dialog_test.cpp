// The panel settings dialog from the window's context menu: a preset sets the
// rule, invert and size; the mark box decides the mark of the next frames;
// cancelling changes nothing. Its stream and player fields reach the record
// and the settings file, and its size line says what glyphex-cli's stream of
// the same settings takes against the board's flash.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <filesystem>

#include "core/settings_schema.h"
#include "core/stream_measure.h"
#include "encode/panel_presets.h"
#include "tests/support/clip_fixture.h"
#include "tests/ui/ui_test_util.h"
#include "ui/panel_dlg.h"
#include "ui/setting_fields.h"
#include "ui/ui_language.h"

using namespace uitest;

// Each test makes a MainWindow over a ConvertJob, puts a lambda in its openPanel and triggers
// panelAction; the lambda then gets the dialog, works its fields and returns the result that says
// whether OK was pressed. After that the test compares the window's edits, its settings record and
// the job's parameters. The stream tests share the kStreamChoices table through pick and shown,
// which turn fields into row texts and back. The size line tests wait for a measure that ends
// later than the change that started it, then compare its text with a real glyphex-cli run or with
// fixed figures.
class PanelDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function, also one that failed or was skipped, so the
    // English chosen by the size line tests does not carry over to the last test, which looks for
    // Chinese status text.
    void cleanup() { applyUiLanguage(UiLanguage::Chinese); }
    void presetSetsRuleInvertAndSize();
    void markBoxReachesTheJob();
    void cancelChangesNothing();
    void streamFieldsReachTheRecordAndTheSettingsFile();
    void cancelKeepsTheStream();
    void sizeLineIsTheStreamGlyphexCliWrites();
    void sizeLineSaysWhatItCannotMeasure();
    void aStreamTheBoardCannotHoldIsRefused();
};

namespace {
// Gives the preset's entry in the dialog's box, one more than its place in panelPresets(): the
// preset at place 2 is entry 3, and entry 0 is never returned. An unknown name gives -1, which
// clears a combo box's choice.
int presetIndex(const char* name) {
    const auto& presets = panelPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (std::string(presets[i].name) == name) return static_cast<int>(i) + 1;
    return -1;
}
// The stream and player choices the fields are given, as the rows' texts.
const std::pair<const char*, const char*> kStreamChoices[] = {
    {"compress", "1"},          {"key-every", "7"},     {"stream-version", "2"},
    {"player-panel", "ssd1309"}, {"player-kind", "arduino"}, {"player-bus", "i2c"},
    {"board", "mega2560"},
};

// Gives a field made from the row its value's text, as the user would pick it.
void pick(CPanelDlg& panel, const char* key, const char* value) {
    // The key serves twice, as the settings row's key and as the widget's object name, so one
    // table of texts can fill the fields and check the record.
    const SettingRow& row = settingRow(key);
    QWidget* w = panel.findChild<QWidget*>(QString::fromLatin1(key));
    // A failed check returns from pick only. The test is marked as failed, but the calling lambda
    // goes on with its next field.
    QVERIFY2(w, key);
    if (auto* box = qobject_cast<QSpinBox*>(w)) {
        box->setValue(std::stoi(value));
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        // Just the text "1" ticks a box; another text clears it.
        box->setChecked(std::string(value) == "1");
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
        // A combo box is set by position, so its entries must stand in the order of the row's
        // names(). The box may show other words than the names, which is why its own text is not
        // searched.
        const std::vector<std::string> names = row.names();
        const auto it = std::find(names.begin(), names.end(), value);
        QVERIFY2(it != names.end(), value);
        box->setCurrentIndex(static_cast<int>(it - names.begin()));
    } else {
        QFAIL(key);
    }
}

// A field's value as its row's text.
std::string shown(CPanelDlg& panel, const char* key) {
    // The same row reads the field into a default record and turns it back into text, so the
    // result can be compared with kStreamChoices directly.
    const SettingRow& row = settingRow(key);
    WindowSettings s;
    // The field's value only: start from a record whose own differs.
    readSettingField(row, panel.findChild<QWidget*>(QString::fromLatin1(key)), s);
    return row.get(s);
}

// Waits for the size line to settle on a measure, and gives its text.
QString measuredText(CPanelDlg& panel) {
    // The spy counts only signals sent after it is made. With no measure under way there may be
    // none to come, and waiting would last the whole 60 seconds.
    if (panel.measuring()) {
        QSignalSpy done(&panel, &CPanelDlg::measured);
        // This text matches no expected line, so a measure that never ends shows up as a failed
        // comparison in the caller.
        if (!done.wait(60000)) return QStringLiteral("(no measure)");
    }
    return panel.sizeLabel()->text();
}

}  // namespace

void PanelDialogTest::presetSetsRuleInvertAndSize() {
    struct Case {
        const char* preset;
        const char* code;
        bool invert;
        const char* width;
        const char* height;
    };
    // Only the SSD1306 case expects invert, and the other two expect it off, so a preset has to
    // set the box to its own value in both directions.
    const Case cases[] = {
        {"ssd1306-128x32", "MHBV-LURD-L-N", true, "128", "32"},
        {"pcd8544", "MHBV-LURD-L-N", false, "84", "48"},
        {"st7920-128x64", "MHBH-LURD-M-N", false, "128", "64"},
    };
    for (const Case& c : cases) {
        ConvertJob job;
        MainWindow dlg(job);
        QCOMPARE(dlg.settings().params.mark, true);
        // Starts as false, so the check after the trigger also fails when the dialog never opened.
        bool markShown = false;
        dlg.openPanel = [&](CPanelDlg& panel) {
            markShown = panel.markBox()->isChecked();
            panel.presetBox()->setCurrentIndex(presetIndex(c.preset));
            panel.okButton()->click();
            // The click has already closed the dialog with its result; handing that on tells the
            // window whether to take the values over.
            return panel.result();
        };
        dlg.panelAction()->trigger();
        QVERIFY(markShown);
        QCOMPARE(edit(dlg, "ruleCodeEdit")->text(), QString::fromUtf8(c.code));
        QCOMPARE(button(dlg, "invertCheck")->isChecked(), c.invert);
        QCOMPARE(edit(dlg, "outWidthEdit")->text(), QString::fromUtf8(c.width));
        QCOMPARE(edit(dlg, "outHeightEdit")->text(), QString::fromUtf8(c.height));
        // One copy is taken, so the invert and width compared below come from the same set of
        // parameters. The job keeps invert as a number, hence 1 or 0.
        const OutputParams p = job.params.load();
        QCOMPARE(p.invert, c.invert ? 1 : 0);
        QCOMPARE(p.outWidth, std::stoi(c.width));
    }
}

void PanelDialogTest::markBoxReachesTheJob() {
    ConvertJob job;
    MainWindow dlg(job);
    dlg.openPanel = [](CPanelDlg& panel) {
        panel.markBox()->setChecked(false);
        panel.okButton()->click();
        return panel.result();
    };
    dlg.panelAction()->trigger();
    QCOMPARE(dlg.settings().params.mark, false);
    QCOMPARE(job.params.load().mark, 0);
    // Starts as the opposite of what is expected, so the last check proves that the second dialog
    // opened and showed the stored choice.
    bool shown = true;
    dlg.openPanel = [&](CPanelDlg& panel) {
        shown = panel.markBox()->isChecked();
        return static_cast<int>(QDialog::Rejected);
    };
    dlg.panelAction()->trigger();
    QCOMPARE(shown, false);
}

void PanelDialogTest::cancelChangesNothing() {
    ConvertJob job;
    MainWindow dlg(job);
    const QString code = edit(dlg, "ruleCodeEdit")->text();
    const QString width = edit(dlg, "outWidthEdit")->text();
    dlg.openPanel = [](CPanelDlg& panel) {
        // Entry 1 is the first preset by the counting of presetIndex. The fields do change here;
        // only the Rejected result keeps them from the window.
        panel.presetBox()->setCurrentIndex(1);
        panel.markBox()->setChecked(false);
        return static_cast<int>(QDialog::Rejected);
    };
    dlg.panelAction()->trigger();
    QCOMPARE(edit(dlg, "ruleCodeEdit")->text(), code);
    QCOMPARE(edit(dlg, "outWidthEdit")->text(), width);
    QCOMPARE(dlg.settings().params.mark, true);
}

void PanelDialogTest::streamFieldsReachTheRecordAndTheSettingsFile() {
    fixture::TempDir temp;
    const QString clip = QString::fromStdString(temp.file("clip.avi"));
    QVERIFY(fixture::writeNumberedClip(clip.toStdString(), 10, 10));
    const QString output = QString::fromStdString(temp.file("anim.h"));
    const QString saved = QString::fromStdString(temp.file("panel.ini"));
    {
        // The first job and window live in this block and are gone before the second pair is made,
        // so the choices can reach the new window only through the saved file.
        ConvertJob job;
        MainWindow dlg(job);
        chooseFiles(dlg, clip, output);
        dlg.openPanel = [](CPanelDlg& panel) {
            for (const auto& [key, value] : kStreamChoices) pick(panel, key, value);
            panel.okButton()->click();
            return panel.result();
        };
        dlg.panelAction()->trigger();
        for (const auto& [key, value] : kStreamChoices)
            QCOMPARE(settingRow(key).get(dlg.settings()), std::string(value));
        // The job runs what the record says.
        const RunSpec spec = job.spec.load();
        QVERIFY(spec.stream.compress);
        QCOMPARE(spec.stream.keyEvery, 7u);
        QCOMPARE(spec.stream.version, 2u);
        QVERIFY(spec.stream.board == PlayerBoard::Mega2560);
        // Answers the window's question for a path, so no file dialog opens during the test;
        // chooseSettingsToLoad does the same below.
        dlg.chooseSettingsToSave = [saved] { return saved; };
        button(dlg, "saveSettingsButton")->click();
        QVERIFY(QFileInfo::exists(saved));
    }
    // A new window reads them back, and its dialog shows them.
    ConvertJob job;
    MainWindow dlg(job);
    dlg.chooseSettingsToLoad = [saved] { return saved; };
    button(dlg, "loadSettingsButton")->click();
    std::vector<std::string> inDialog;
    dlg.openPanel = [&](CPanelDlg& panel) {
        for (const auto& [key, value] : kStreamChoices) inDialog.push_back(shown(panel, key));
        // Rejected, so that the record checked afterwards is the one loaded from the file and not
        // one the dialog has just written.
        return static_cast<int>(QDialog::Rejected);
    };
    dlg.panelAction()->trigger();
    // Without this check a dialog that never opened would leave the list empty, and the loop below
    // would pass having compared nothing.
    QCOMPARE(inDialog.size(), std::size(kStreamChoices));
    for (size_t i = 0; i < inDialog.size(); ++i) {
        QCOMPARE(settingRow(kStreamChoices[i].first).get(dlg.settings()),
                 std::string(kStreamChoices[i].second));
        QCOMPARE(inDialog[i], std::string(kStreamChoices[i].second));
    }
}

void PanelDialogTest::cancelKeepsTheStream() {
    ConvertJob job;
    MainWindow dlg(job);
    // A copy, taken before the dialog opens, so later changes to the window's record cannot reach
    // it.
    const WindowSettings before = dlg.settings();
    dlg.openPanel = [](CPanelDlg& panel) {
        for (const auto& [key, value] : kStreamChoices) pick(panel, key, value);
        return static_cast<int>(QDialog::Rejected);
    };
    dlg.panelAction()->trigger();
    for (const auto& [key, value] : kStreamChoices)
        QCOMPARE(settingRow(key).get(dlg.settings()), settingRow(key).get(before));
    // The job is looked at as well as the record, since a field could have published its choice to
    // the job while the dialog was still open.
    QVERIFY(!job.spec.load().stream.compress);
}

void PanelDialogTest::sizeLineIsTheStreamGlyphexCliWrites() {
#ifndef GLYPHEX_CLI
    // GLYPHEX_CLI is the program's path, set by the build; without it there is nothing to compare
    // the line with.
    QSKIP("glyphex-cli is not built");
#else
    QVERIFY(applyUiLanguage(UiLanguage::English));
    fixture::TempDir temp;
    const QString numbered = QString::fromStdString(temp.file("numbered.avi"));
    QVERIFY(fixture::writeNumberedClip(numbered.toStdString(), 40, 10));
    // A diffused gradient that moves: little for the stream to repeat.
    const QString moving = QString::fromStdString(temp.file("moving.avi"));
    QVERIFY(fixture::writeMovingClip(moving.toStdString(), "MJPG", 40, 10, {160, 120}));
    struct Case {
        const char* name;
        // A reference to one of the two paths above, which must outlive the table.
        const QString& clip;
        const char* preset;  // the dialog's preset, and --preset
        std::vector<std::pair<const char*, const char*>> fields;
        QStringList options;  // glyphex-cli's for the same stream
        uint32_t budget;      // what the line holds the stream to; 0 for none
        const char* board;
        const char* player;
        bool over;
    };
    // The fields and options of a case must describe the same stream. The player, bus and board
    // have no option beside them, because they decide the budget and not the bytes.
    const Case cases[] = {
        {"an Uno's SSD1306 player", numbered, "ssd1306-128x64",
         {{"player-panel", "ssd1306"}},
         {"--preset", "ssd1306-128x64"}, 22156, "Uno", "SSD1306", false},
        {"a Pro Micro's SSD1306 over SPI, version 2 with key frames", numbered, "ssd1306-128x64",
         {{"player-panel", "ssd1306"}, {"player-bus", "spi"}, {"board", "pro-micro"},
          {"stream-version", "2"}, {"key-every", "4"}},
         {"--preset", "ssd1306-128x64", "--stream-version", "2", "--key-every", "4"},
         17132, "Pro Micro", "SSD1306 SPI", false},
        {"more than an Uno leaves", moving, "ssd1306-128x64",
         {{"player-panel", "ssd1306"}},
         {"--preset", "ssd1306-128x64"}, 22156, "Uno", "SSD1306", true},
        {"no player: the stream alone", numbered, "",
         {{"stream-version", "3"}},
         {"--size", "160x120"}, 0, "", "", false},
    };
    // Commas go in from the right, so the places still to come on the left do not shift: 1234567
    // becomes 1234,567 at 4 and then 1,234,567 at 1. Stopping above 0 keeps 123456 from starting
    // with a comma.
    const auto grouped = [](uint64_t n) {
        QString figures = QString::number(static_cast<qulonglong>(n));
        for (int i = figures.size() - 3; i > 0; i -= 3) figures.insert(i, QLatin1Char(','));
        return figures;
    };
    for (const Case& c : cases) {
        ConvertJob job;
        MainWindow dlg(job);
        chooseFiles(dlg, c.clip, QString::fromStdString(temp.file("out.h")));
        // With no preset to set the size, it is typed into the window before the dialog opens, to
        // match --size 160x120.
        if (!*c.preset) {
            typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("160"));
            typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("120"));
        }
        QString meanwhile, line, style;
        dlg.openPanel = [&](CPanelDlg& panel) {
            if (*c.preset) panel.presetBox()->setCurrentIndex(presetIndex(c.preset));
            for (const auto& [key, value] : c.fields) pick(panel, key, value);
            // Each change measures again, and says so until it has.
            meanwhile = panel.sizeLabel()->text();
            line = measuredText(panel);
            style = panel.sizeLabel()->styleSheet();
            return static_cast<int>(QDialog::Rejected);
        };
        dlg.panelAction()->trigger();
        QCOMPARE(meanwhile, QStringLiteral("\u2026"));

        const QString bin = QString::fromStdString(temp.file("cli.bin"));
        QProcess cli;
        cli.start(QStringLiteral(GLYPHEX_CLI),
                  QStringList{"convert", c.clip, "-o", bin, "--quiet", "--force", "--compress"} +
                      c.options);
        QVERIFY2(cli.waitForFinished(60000), c.name);
        // Checked before the size is read: the cases share one cli.bin, and after a failed run it
        // could still hold the stream of the case before.
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
        const uintmax_t bytes = std::filesystem::file_size(bin.toStdString());
        // First makes sure the clip falls on the side of the budget the case is about. A stream of
        // exactly the budget fits, and a budget of 0 bounds nothing.
        QCOMPARE(bytes > c.budget && c.budget != 0, c.over);
        const QString board = QString::fromLatin1(c.board), player = QString::fromLatin1(c.player);
        // The bytes over are worked out only in the branch for too large a stream, so the unsigned
        // subtraction cannot wrap below zero.
        const QString expected =
            c.budget == 0 ? QStringLiteral("%1 bytes (no Arduino player: not held to a board's "
                                           "flash)").arg(grouped(bytes))
            : c.over ? QStringLiteral("%1 of %2 bytes (%3, %4 player): %5 over, it does not fit")
                           .arg(grouped(bytes), grouped(c.budget), board, player,
                                grouped(bytes - c.budget))
                     : QStringLiteral("%1 of %2 bytes (%3, %4 player)")
                           .arg(grouped(bytes), grouped(c.budget), board, player);
        QVERIFY2(line == expected, qPrintable(QString::fromUtf8(c.name) + QStringLiteral(": ") +
                                              line + QStringLiteral(" != ") + expected));
        // Too large is said in red as well.
        QCOMPARE(style.contains(QStringLiteral("color")), c.over);
    }
#endif
}

void PanelDialogTest::sizeLineSaysWhatItCannotMeasure() {
    // Figures the board cannot hold are said as too many, in either language;
    // the budget itself still fits.
    WindowSettings s;
    s.stream.player = PlayerPanel::Ssd1306;
    s.stream.board = PlayerBoard::Uno;
    StreamMeasure m;
    m.outcome = StreamMeasure::Outcome::Measured;
    // Taken from the function and not written as a figure, so the texts below also pin an Uno's
    // SSD1306 budget at 22,156.
    m.budget = playerBudgetOf(s.stream);
    struct Case {
        UiLanguage language;
        uint64_t bytes;
        const char* text;
        bool over;
    };
    // The cases sit on both sides of the edge: 22,156 bytes still fit, 22,157 are 1 over, and
    // 30,000 are 30,000 - 22,156 = 7,844 over.
    const Case cases[] = {
        {UiLanguage::English, 30000,
         "30,000 of 22,156 bytes (Uno, SSD1306 player): 7,844 over, it does not fit", true},
        {UiLanguage::Chinese, 30000,
         "30,000 / 22,156 字节 (Uno, SSD1306 播放程序): 超出 7,844 字节, 放不下", true},
        {UiLanguage::English, 22156, "22,156 of 22,156 bytes (Uno, SSD1306 player)", false},
        {UiLanguage::Chinese, 22157,
         "22,157 / 22,156 字节 (Uno, SSD1306 播放程序): 超出 1 字节, 放不下", true},
    };
    for (const Case& c : cases) {
        applyUiLanguage(c.language);
        m.bytes = c.bytes;
        // Preset to the wrong answer, so streamSizeText has to write the flag both when the stream
        // fits and when it does not.
        bool over = !c.over;
        QCOMPARE(streamSizeText(s, m, &over), QString::fromUtf8(c.text));
        QCOMPARE(over, c.over);
    }
    QVERIFY(applyUiLanguage(UiLanguage::English));

    // A measure of a stream that cannot be made says why, and so does one
    // without a source.
    ConvertJob job;
    MainWindow dlg(job);
    QString withoutSource;
    dlg.openPanel = [&](CPanelDlg& panel) {
        withoutSource = measuredText(panel);
        return static_cast<int>(QDialog::Rejected);
    };
    dlg.panelAction()->trigger();
    QCOMPARE(withoutSource, QStringLiteral("Choose a source to measure the stream"));

    fixture::TempDir temp;
    WindowSettings gone = dlg.settings();
    // The file is never written, but the record describes ten frames of it, so the measure has a
    // source to try and fails on opening it rather than on having none.
    gone.sourcePath = temp.file("missing.avi");
    gone.frameCount = 10;
    gone.sourceRate = 10;
    gone.endFrame = 10;
    CPanelDlg panel(gone);
    const QString line = measuredText(panel);
    QVERIFY2(line.startsWith(QStringLiteral("Cannot measure: ")), qPrintable(line));
    // The prefix is 16 characters long, so the line needs at least 22, which means some reason
    // must follow it.
    QVERIFY2(line.size() > QStringLiteral("Cannot measure: ").size() + 5, qPrintable(line));
}

void PanelDialogTest::aStreamTheBoardCannotHoldIsRefused() {
    // The window bounds a player's stream by the board, as glyphex-cli does:
    // what the size line says does not fit is not written.
    fixture::TempDir temp;
    const QString moving = QString::fromStdString(temp.file("moving.avi"));
    QVERIFY(fixture::writeMovingClip(moving.toStdString(), "MJPG", 40, 10, {160, 120}));
    struct Case {
        const char* board;
        bool fits;
    };
    // The same stream: more than an Uno leaves, well within an ESP32.
    for (const Case& c : {Case{"uno", false}, Case{"esp32", true}}) {
        // A folder for each board, so the file looked for afterwards cannot be the one the other
        // case wrote.
        const QString output = QString::fromStdString(temp.folder(c.board) + "/anim.h");
        ConvertJob job;
        MainWindow dlg(job);
        MessageLog log;
        log.attach(dlg);
        dlg.settleIntervalMs = 20;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        chooseFiles(dlg, moving, output);
        dlg.openPanel = [&](CPanelDlg& panel) {
            panel.presetBox()->setCurrentIndex(presetIndex("ssd1306-128x64"));
            pick(panel, "compress", "1");
            pick(panel, "player-panel", "ssd1306");
            pick(panel, "board", c.board);
            panel.okButton()->click();
            return panel.result();
        };
        dlg.panelAction()->trigger();
        // The job's bound comes from the same function as the size line's budget, with 0 standing
        // for no budget.
        QCOMPARE(job.spec.load().maxBytes,
                 uint64_t{playerBudgetOf(dlg.settings().stream).value_or(0)});
        button(dlg, "startButton")->click();
        // Both must have ended before the file, the messages and the status line are read; a run
        // that is over may still have its last progress to show.
        QVERIFY(QTest::qWaitFor([&] { return !dlg.runActive() && !dlg.progressTimerActive(); },
                                60000));
        QCOMPARE(QFileInfo::exists(output), c.fits);
        QCOMPARE(log.shown.empty(), c.fits);
        // The status line says what the stream would take and what the board leaves.
        const QString status = child<QLabel>(dlg, "statusLabel")->text();
        // Comparing with !c.fits checks both ways: the words must be there when the stream is
        // refused and absent when it is written. The limit stands here without the comma the size
        // line gives it.
        QVERIFY2(status.contains(QStringLiteral("压缩流将占")) == !c.fits, qPrintable(status));
        QVERIFY2(status.contains(QStringLiteral("超过允许的 22156")) == !c.fits,
                 qPrintable(status));
    }
}

// Makes a main that runs the private slots in the order they are declared. The moc file has to be
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(PanelDialogTest)
#include "panel_dialog_test.moc"
