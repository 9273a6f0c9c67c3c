// The panel settings dialog from the window's context menu: a preset sets the
// rule, invert and size; the mark box decides the mark of the next frames;
// cancelling changes nothing.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "encode/panel_presets.h"
#include "tests/ui/ui_test_util.h"
#include "ui/panel_dlg.h"

using namespace uitest;

// Drives the panel dialog without a user: each test replaces the window's openPanel with a
// callback that works the dialog's controls and returns its result, then triggers the menu action.
// The callback has run by the time the trigger returns, so its captured locals can be checked at
// once. What the dialog changed is then read from the window's controls, its settings and the
// parameters the job holds.
class PanelDialogTest : public QObject {
    Q_OBJECT
private slots:
    void presetSetsRuleInvertAndSize();
    void markBoxReachesTheJob();
    void cancelChangesNothing();
};

namespace {
// Box entries are one ahead of the preset table, so preset 0 is entry 1. An unknown name gives -1,
// which a combo box takes as no selection.
int presetIndex(const char* name) {
    const auto& presets = panelPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (std::string(presets[i].name) == name) return static_cast<int>(i) + 1;
    return -1;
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
    // The first two share a rule but differ in invert, and the third has a rule of its own.
    const Case cases[] = {
        {"ssd1306-128x32", "MHBV-LURD-L-N", true, "128", "32"},
        {"pcd8544", "MHBV-LURD-L-N", false, "84", "48"},
        {"st7920-128x64", "MHBH-LURD-M-N", false, "128", "64"},
    };
    for (const Case& c : cases) {
        // A new window for each case, so nothing set by the preset before can pass for this one's.
        ConvertJob job;
        MainWindow dlg(job);
        QCOMPARE(dlg.settings().params.mark, true);
        bool markShown = false;
        dlg.openPanel = [&](CPanelDlg& panel) {
            // Read before the preset is chosen, so it is the state the dialog opened with.
            markShown = panel.markBox()->isChecked();
            panel.presetBox()->setCurrentIndex(presetIndex(c.preset));
            panel.okButton()->click();
            return panel.result();
        };
        dlg.panelAction()->trigger();
        QVERIFY(markShown);
        QCOMPARE(edit(dlg, "ruleCodeEdit")->text(), QString::fromUtf8(c.code));
        QCOMPARE(button(dlg, "invertCheck")->isChecked(), c.invert);
        QCOMPARE(edit(dlg, "outWidthEdit")->text(), QString::fromUtf8(c.width));
        QCOMPARE(edit(dlg, "outHeightEdit")->text(), QString::fromUtf8(c.height));
        // The controls could be right while the job still held old values, so its own copy is
        // checked too.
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
    // Starts as the opposite of what is expected, so the check fails if the dialog never opens.
    bool shown = true;
    dlg.openPanel = [&](CPanelDlg& panel) {
        shown = panel.markBox()->isChecked();
        // Rejected, as this second opening only looks at what the first one left.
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
        // Entry 1 is a real preset, so both a preset and the mark are changed before the dialog is
        // turned down.
        panel.presetBox()->setCurrentIndex(1);
        panel.markBox()->setChecked(false);
        return static_cast<int>(QDialog::Rejected);
    };
    dlg.panelAction()->trigger();
    QCOMPARE(edit(dlg, "ruleCodeEdit")->text(), code);
    QCOMPARE(edit(dlg, "outWidthEdit")->text(), width);
    QCOMPARE(dlg.settings().params.mark, true);
}

QTEST_MAIN(PanelDialogTest)
#include "panel_dialog_test.moc"
