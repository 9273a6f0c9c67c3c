// The rules dialog on its own (layout, radio values, the exchange with its
// copy of the parameters) and from the main window's "取模规则:" button: the
// rule taken on OK only, the rule code box, and the job refilled only between
// runs.
#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <vector>

#include "encode/modulo_rule.h"
#include "tests/ui/ui_test_util.h"
#include "ui/rules_dlg.h"

using namespace uitest;

namespace {

// An upper bound only: the waits that use it end as soon as their condition holds.
constexpr int kRunTimeoutMs = 30000;

// Answers the window's rules dialog: clicks the radios, then OK, without a
// modal loop. The click on OK is the dialog's own OK handling.
auto clickThenOk(std::vector<RulesItem> radios) {
    // The radios are captured by value, because the callable is stored in openRules and runs after
    // this function has returned. They are clicked in the order given, and the dialog's result is
    // read only after the click on OK has set it.
    return [radios](CRulesDlg& rules) {
        for (RulesItem id : radios) rules.radio(id)->click();
        rules.okButton()->click();
        return rules.result();
    };
}

// Takes plain integers so that a test can pass values no enumerator has, such as 7 or -1. The
// fields outside the rule keep their defaults, and verifyRule does not look at them.
OutputParams ruleParams(int32_t mode, int32_t direction, int32_t bits, int32_t pixels) {
    OutputParams p;
    // Out-of-range values on purpose too: the dialog must show them as no choice.
    p.scanMode = static_cast<ScanMode>(mode);
    p.scanDirection = static_cast<ScanDirection>(direction);
    p.bitOrder = static_cast<BitOrder>(bits);
    p.pixelOrder = static_cast<PixelOrder>(pixels);
    return p;
}

// Compares the four rule fields and nothing else. A failing QCOMPARE returns from this helper
// only: the test is marked as failed, but its remaining lines still run.
void verifyRule(const OutputParams& p, const OutputParams& want) {
    QCOMPARE(p.scanMode, want.scanMode);
    QCOMPARE(p.scanDirection, want.scanDirection);
    QCOMPARE(p.bitOrder, want.bitOrder);
    QCOMPARE(p.pixelOrder, want.pixelOrder);
}

// Which radios are checked, as their dialog ids.
std::vector<RulesItem> checkedRadios(const CRulesDlg& rules) {
    std::vector<RulesItem> checked;
    // The ids are walked upwards, so the result is in id order: bit order first, then scan mode,
    // direction and pixel order. Lists compared with it must be written in that order, as in
    // MsbFirstRadio, MhbvRadio, RuldRadio, ForwardPixelsRadio.
    for (int id = 1083; id <= 1094; ++id) {
        if (rules.radio(static_cast<RulesItem>(id))->isChecked()) {
            checked.push_back(static_cast<RulesItem>(id));
        }
    }
    return checked;
}

}  // namespace

// The first four tests build a CRulesDlg directly and look at its own copy of the parameters. The
// others press the main window's button and follow the rule into the settings, the code box and
// the job. Most of these set openRules, which receives the dialog and returns its result in place
// of a modal loop; modalDialogAnswersEnterAndEscape leaves it unset to go through the real loop.
class RulesDialogTest : public QObject {
    Q_OBJECT
private slots:
    void layoutAndTexts();
    void radioValuesFollowTheirPlaceNotTheirId();
    void aClickReadsAllFourGroups();
    void valuesOutOfRangeLeaveTheGroupEmpty();
    void openedAtStartShowsTheWindowsRule();
    void okTakesTheRuleAndRebuildsTheCode();
    void cancelChangesNothing();
    void modalDialogAnswersEnterAndEscape();
    void ruleChosenDuringARunWaitsForTheNextRun();
};

void RulesDialogTest::layoutAndTexts() {
    CRulesDlg rules(OutputParams{});
    QCOMPARE(rules.windowTitle(), QStringLiteral("取模规则"));
    QVERIFY(!rules.windowIcon().isNull());
    // Equal minimum and maximum sizes mean that the dialog cannot be resized.
    QCOMPARE(rules.minimumSize(), rules.maximumSize());
    QVERIFY(!(rules.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(rules.windowFlags() & Qt::WindowMinimizeButtonHint));

    struct Case {
        RulesItem id;
        const char* text;
        bool enabled;
    };
    const Case cases[] = {
        {RulesItem::MhbhRadio, "字节水平,   水平扫描", true},
        {RulesItem::MvbvRadio, "字节垂直,   垂直扫描", true},
        {RulesItem::MhbvRadio, "字节垂直,   水平扫描", true},
        {RulesItem::MvbhRadio, "字节水平,   垂直扫描", true},
        {RulesItem::LurdRadio, "左上开始,   右下结束", true},
        {RulesItem::RuldRadio, "右上开始,   左下结束", true},
        {RulesItem::LdruRadio, "左下开始,   右上结束", true},
        {RulesItem::RdluRadio, "右下开始,   左上结束", true},
        {RulesItem::LsbFirstRadio, "低位优先  (LSB First)", true},
        {RulesItem::MsbFirstRadio, "高位优先  (MSB First)", true},
        {RulesItem::ForwardPixelsRadio, "字节内像素正序排列", false},
        {RulesItem::ReversePixelsRadio, "字节内像素倒序排列", false},
    };
    for (const Case& c : cases) {
        QRadioButton* radio = rules.radio(c.id);
        QVERIFY(radio);
        QCOMPARE(radio->text(), QString::fromUtf8(c.text));
        QCOMPARE(radio->isEnabled(), c.enabled);
        // Tab stops for the keyboard, and the whole text shows.
        QVERIFY(radio->focusPolicy() & Qt::TabFocus);
        QVERIFY2(radio->sizeHint().width() <= radio->width(), c.text);
        QVERIFY(rules.rect().contains(radio->geometry()));
    }

    // Three boxes frame four radio groups: the byte options box holds both the bit order pair and
    // the pixel order pair.
    struct Box {
        const char* name;
        const char* title;
        std::vector<RulesItem> framed;
    };
    const Box boxes[] = {
        {"scanModeGroup",
         "扫描方式",
         {RulesItem::MhbhRadio, RulesItem::MvbvRadio, RulesItem::MhbvRadio, RulesItem::MvbhRadio}},
        {"directionGroup",
         "扫描方向",
         {RulesItem::LurdRadio, RulesItem::RuldRadio, RulesItem::LdruRadio, RulesItem::RdluRadio}},
        {"byteOptionsGroup",
         "字节选项",
         {RulesItem::LsbFirstRadio, RulesItem::MsbFirstRadio, RulesItem::ForwardPixelsRadio,
          RulesItem::ReversePixelsRadio}},
    };
    for (const Box& b : boxes) {
        auto* box = child<QGroupBox>(rules, b.name);
        QCOMPARE(box->title(), QString::fromUtf8(b.title));
        for (RulesItem id : b.framed) {
            // geometry() is relative to a widget's parent, so this comparison has a meaning only
            // while the box and the radios share one parent. Moving the radios into the boxes
            // would call for mapped coordinates here.
            QVERIFY(box->geometry().contains(rules.radio(id)->geometry()));
        }
    }

    QCOMPARE(rules.okButton()->text(), QStringLiteral("确定"));
    QCOMPARE(rules.cancelButton()->text(), QStringLiteral("取消"));
    QVERIFY(rules.okButton()->isDefault());
    QVERIFY(!rules.cancelButton()->isDefault());
    QVERIFY(rules.okButton()->x() < rules.cancelButton()->x());

    // The checks below need a window on screen. Before show() no child is visible, so the test of
    // hiddenFrame would pass whatever its state, and keyboard focus is settled only once the
    // window is active.
    rules.show();
    QVERIFY(QTest::qWaitForWindowActive(&rules));
    QVERIFY(!child<QFrame>(rules, "hiddenFrame")->isVisible());
    QCOMPARE(rules.focusWidget(), rules.okButton());
    // Tab moves from the buttons on to the radios.
    QTest::keyClick(rules.focusWidget(), Qt::Key_Tab);
    QCOMPARE(rules.focusWidget(), rules.cancelButton());
    QTest::keyClick(rules.focusWidget(), Qt::Key_Tab);
    QVERIFY(qobject_cast<QRadioButton*>(rules.focusWidget()));
}

void RulesDialogTest::radioValuesFollowTheirPlaceNotTheirId() {
    struct Case {
        RulesItem id;
        OutputParams rule;  // what a dialog started on the all-zero rule reads after the click
    };
    // Each row changes at most one field of the starting rule. Clicking a radio that is already
    // checked, such as MhbhRadio, must leave the rule as it was. The two middle directions show
    // why the id cannot serve as the value: 1090 stands for 2 and 1091 for 1, so counting along
    // the ids would swap them.
    const Case cases[] = {
        {RulesItem::MhbhRadio, ruleParams(MHBH, LURD, LsbFirst, Forward)},
        {RulesItem::MvbvRadio, ruleParams(MVBV, LURD, LsbFirst, Forward)},
        {RulesItem::MhbvRadio, ruleParams(MHBV, LURD, LsbFirst, Forward)},
        {RulesItem::MvbhRadio, ruleParams(MVBH, LURD, LsbFirst, Forward)},
        {RulesItem::LurdRadio, ruleParams(MHBH, LURD, LsbFirst, Forward)},
        {RulesItem::RuldRadio, ruleParams(MHBH, RULD, LsbFirst, Forward)},  // id 1091 is 1
        {RulesItem::LdruRadio, ruleParams(MHBH, LDRU, LsbFirst, Forward)},  // id 1090 is 2
        {RulesItem::RdluRadio, ruleParams(MHBH, RDLU, LsbFirst, Forward)},
        {RulesItem::LsbFirstRadio, ruleParams(MHBH, LURD, LsbFirst, Forward)},
        {RulesItem::MsbFirstRadio, ruleParams(MHBH, LURD, MsbFirst, Forward)},
    };
    for (const Case& c : cases) {
        // A new dialog for each row, so that the clicks do not add up.
        CRulesDlg rules(OutputParams{});
        rules.radio(c.id)->click();
        verifyRule(rules.params(), c.rule);
    }
    // The pixel order cannot be clicked.
    CRulesDlg rules(OutputParams{});
    // The radio is disabled, so the mouse click is ignored and the copy still reads Forward.
    QTest::mouseClick(rules.radio(RulesItem::ReversePixelsRadio), Qt::LeftButton);
    QVERIFY(!rules.radio(RulesItem::ReversePixelsRadio)->isChecked());
    QCOMPARE(rules.params().pixelOrder, Forward);
}

void RulesDialogTest::aClickReadsAllFourGroups() {
    // A group changed without a click is read with the next click elsewhere.
    CRulesDlg rules(ruleParams(MVBH, RDLU, MsbFirst, Forward));
    // setChecked moves the mark without emitting clicked, so the dialog's copy still says RDLU on
    // the next line. The click on LsbFirstRadio then reads every group, and LDRU arrives together
    // with the new bit order.
    rules.radio(RulesItem::LdruRadio)->setChecked(true);
    verifyRule(rules.params(), ruleParams(MVBH, RDLU, MsbFirst, Forward));
    rules.radio(RulesItem::LsbFirstRadio)->click();
    verifyRule(rules.params(), ruleParams(MVBH, LDRU, LsbFirst, Forward));
    // The block's other fields stay as the owner's.
    OutputParams owner;
    // Two values from outside the rule, to show that a click writes the rule fields into the copy
    // and leaves the rest of the block alone.
    owner.outWidth = 64;
    owner.threshold = 99;
    CRulesDlg other(owner);
    other.radio(RulesItem::MvbvRadio)->click();
    QCOMPARE(other.params().outWidth, 64);
    QCOMPARE(other.params().threshold, 99.0);
}

void RulesDialogTest::valuesOutOfRangeLeaveTheGroupEmpty() {
    // Each row gives the rule put in, the radios it checks, and the rule read back from those
    // radios.
    struct Case {
        OutputParams shown;
        std::vector<RulesItem> checked;
        OutputParams read;
    };
    const Case cases[] = {
        {ruleParams(MHBV, RULD, MsbFirst, Forward),
         {RulesItem::MsbFirstRadio, RulesItem::MhbvRadio, RulesItem::RuldRadio,
          RulesItem::ForwardPixelsRadio},
         ruleParams(MHBV, RULD, MsbFirst, Forward)},
        // A reverse pixel order shows, though it cannot be chosen here.
        {ruleParams(MHBH, LURD, LsbFirst, Reverse),
         {RulesItem::LsbFirstRadio, RulesItem::MhbhRadio, RulesItem::LurdRadio,
          RulesItem::ReversePixelsRadio},
         ruleParams(MHBH, LURD, LsbFirst, Reverse)},
        {ruleParams(7, -1, 2, 0), {RulesItem::ForwardPixelsRadio}, ruleParams(-1, -1, -1, Forward)},
    };
    for (const Case& c : cases) {
        CRulesDlg rules(c.shown);
        QCOMPARE(checkedRadios(rules), c.checked);
        // No radio is clicked here, so the reading is asked for directly. A group without a
        // checked radio reads as -1: the 7, -1 and 2 of the last row all come back as -1, and the
        // values put in are not kept.
        rules.readControls();
        verifyRule(rules.params(), c.read);
    }
}

void RulesDialogTest::openedAtStartShowsTheWindowsRule() {
    ConvertJob job;
    MainWindow dlg(job);
    std::vector<RulesItem> checked;
    // The hook runs inside the button's click, so checked is filled by the time click() returns.
    // Answering Rejected lets the test look at the dialog without the window taking a rule from
    // it.
    dlg.openRules = [&](CRulesDlg& rules) {
        checked = checkedRadios(rules);
        return static_cast<int>(QDialog::Rejected);
    };
    button(dlg, "rulesButton")->click();
    const std::vector<RulesItem> want = {RulesItem::LsbFirstRadio, RulesItem::MhbhRadio,
                                         RulesItem::LurdRadio, RulesItem::ForwardPixelsRadio};
    QCOMPARE(checked, want);
    QCOMPARE(edit(dlg, "ruleCodeEdit")->text(), QStringLiteral("MHBH-LURD-L-N"));
}

void RulesDialogTest::okTakesTheRuleAndRebuildsTheCode() {
    struct Case {
        std::vector<RulesItem> clicks;
        OutputParams rule;
        const char* code;
    };
    // The code joins scan mode, direction, L or M for the bit order, and N for the forward pixel
    // order. The third row clicks MhbvRadio, RuldRadio and MsbFirstRadio and so gives
    // MHBV-RULD-M-N. In the last row LurdRadio is already checked, and clicking it changes
    // nothing.
    const Case cases[] = {
        {{RulesItem::RuldRadio}, ruleParams(MHBH, RULD, LsbFirst, Forward), "MHBH-RULD-L-N"},
        {{RulesItem::LdruRadio}, ruleParams(MHBH, LDRU, LsbFirst, Forward), "MHBH-LDRU-L-N"},
        {{RulesItem::MhbvRadio, RulesItem::RuldRadio, RulesItem::MsbFirstRadio},
         ruleParams(MHBV, RULD, MsbFirst, Forward),
         "MHBV-RULD-M-N"},
        {{RulesItem::MvbvRadio, RulesItem::RdluRadio},
         ruleParams(MVBV, RDLU, LsbFirst, Forward),
         "MVBV-RDLU-L-N"},
        {{RulesItem::MvbhRadio, RulesItem::MsbFirstRadio, RulesItem::LurdRadio},
         ruleParams(MVBH, LURD, MsbFirst, Forward),
         "MVBH-LURD-M-N"},
    };
    for (const Case& c : cases) {
        ConvertJob job;
        MainWindow dlg(job);
        dlg.openRules = clickThenOk(c.clicks);
        button(dlg, "rulesButton")->click();
        verifyRule(dlg.settings().params, c.rule);
        QCOMPARE(edit(dlg, "ruleCodeEdit")->text(), QString::fromUtf8(c.code));
        QCOMPARE(dlg.settings().ruleCodeText, std::string(c.code));
        // Idle: the job has the rule at once.
        QVERIFY(job.observer == static_cast<RunObserver*>(&dlg));
        verifyRule(job.params.load(), c.rule);
        // The next opening starts from the rule now in force.
        OutputParams shown;
        // Replaces the hook that clicks OK, so the second opening only records the rule the dialog
        // starts with.
        dlg.openRules = [&](CRulesDlg& rules) {
            shown = rules.params();
            return static_cast<int>(QDialog::Rejected);
        };
        button(dlg, "rulesButton")->click();
        verifyRule(shown, c.rule);
    }
}

void RulesDialogTest::cancelChangesNothing() {
    struct Case {
        const char* how;
        std::function<void(CRulesDlg&)> close;
    };
    const Case cases[] = {
        {"取消", [](CRulesDlg& rules) { rules.cancelButton()->click(); }},
        {"Escape", [](CRulesDlg& rules) { QTest::keyClick(&rules, Qt::Key_Escape); }},
        {"close box", [](CRulesDlg& rules) { rules.close(); }},
    };
    for (const Case& c : cases) {
        ConvertJob job;
        MainWindow dlg(job);
        // A rule other than the default is put in force first. Otherwise a cancel that fell back
        // to the default rule would look the same as one that kept the current rule.
        dlg.openRules = clickThenOk({RulesItem::MvbvRadio, RulesItem::MsbFirstRadio});
        button(dlg, "rulesButton")->click();
        QCOMPARE(edit(dlg, "ruleCodeEdit")->text(), QStringLiteral("MVBV-LURD-M-N"));
        // The first opening has already given the job its observer and this rule. Clearing the
        // observer is what lets the check at the end tell that the job was filled again after the
        // cancel.
        job.observer = nullptr;

        dlg.openRules = [&](CRulesDlg& rules) {
            // The dialog is shown because QDialog turns a close into a rejection only while it is
            // visible.
            rules.show();
            // These clicks change the dialog's own copy to MHBV and RDLU, so there is something
            // for the cancel to throw away.
            rules.radio(RulesItem::MhbvRadio)->click();
            rules.radio(RulesItem::RdluRadio)->click();
            c.close(rules);
            return rules.result();
        };
        button(dlg, "rulesButton")->click();
        verifyRule(dlg.settings().params, ruleParams(MVBV, LURD, MsbFirst, Forward));
        QVERIFY2(edit(dlg, "ruleCodeEdit")->text() == QStringLiteral("MVBV-LURD-M-N"), c.how);
        // Whatever the result, the idle job is refilled, with the rule in force.
        QVERIFY(job.observer == static_cast<RunObserver*>(&dlg));
        verifyRule(job.params.load(), ruleParams(MVBV, LURD, MsbFirst, Forward));
    }
}

void RulesDialogTest::modalDialogAnswersEnterAndEscape() {
    struct Case {
        Qt::Key key;
        const char* code;
    };
    // Both rows click RuldRadio before the key. Return keeps that choice, while Escape drops it
    // and leaves the starting LURD.
    const Case cases[] = {
        {Qt::Key_Return, "MHBH-RULD-L-N"},
        {Qt::Key_Escape, "MHBH-LURD-L-N"},
    };
    for (const Case& c : cases) {
        ConvertJob job;
        MainWindow dlg(job);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        bool answered = false;
        // Its name, read while the dialog is there: the widget goes with it.
        QString focused;
        // The dialog runs its own modal loop; answer it from inside.
        QTimer::singleShot(0, &dlg, [&] {
            // openRules is not set, so the button's click below does not return until the dialog
            // is closed. This callback is therefore queued before that click and runs from the
            // dialog's own event loop, where the dialog is the active modal widget.
            auto* rules = qobject_cast<CRulesDlg*>(QApplication::activeModalWidget());
            if (!rules) return;
            // Read before the mouse click on the radio, which can move the focus away from the
            // button the dialog opened on.
            if (QWidget* w = rules->focusWidget()) focused = w->objectName();
            QTest::mouseClick(rules->radio(RulesItem::RuldRadio), Qt::LeftButton);
            // Focus goes back to OK so that it is the default button when Return arrives. Escape
            // must reject the dialog even with the focus there.
            rules->okButton()->setFocus();
            QTest::keyClick(rules, c.key);
            answered = true;
        });
        button(dlg, "rulesButton")->click();
        QVERIFY(answered);
        QCOMPARE(focused, QStringLiteral("okButton"));
        QCOMPARE(edit(dlg, "ruleCodeEdit")->text(), QString::fromUtf8(c.code));
    }
}

void RulesDialogTest::ruleChosenDuringARunWaitsForTheNextRun() {
    // Declared first and so destroyed last: the folder with the clip and the output is removed
    // only after the window and the job are gone.
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("long.avi"));
    QVERIFY(writeClip(clip.toStdString(), 80, 10, 64, 48));
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    useQuickRuns(dlg);
    dlg.show();
    chooseFiles(dlg, clip, dir.filePath(QStringLiteral("out.bin")));

    button(dlg, "sourcePreviewButton")->click();
    // Waits with the event loop turning. The rule must be chosen during a run, since an idle job
    // would be refilled at once.
    QTRY_VERIFY_WITH_TIMEOUT(job.running, kRunTimeoutMs);
    QVERIFY(button(dlg, "rulesButton")->isEnabled());  // a preview leaves it open
    dlg.openRules =
        clickThenOk({RulesItem::MhbvRadio, RulesItem::RuldRadio, RulesItem::MsbFirstRadio});
    button(dlg, "rulesButton")->click();
    // If the preview had ended by now, the comparison below of the window's rule with the job's
    // would no longer show that the job waits.
    QVERIFY(job.running);
    // The box shows the new rule, the running preview keeps its own.
    QCOMPARE(edit(dlg, "ruleCodeEdit")->text(), QStringLiteral("MHBV-RULD-M-N"));
    verifyRule(dlg.settings().params, ruleParams(MHBV, RULD, MsbFirst, Forward));
    // The window's settings and the job hold separate copies of the rule: here MHBV, RULD,
    // MsbFirst in the settings and still the starting rule in the job.
    verifyRule(job.params.load(), ruleParams(MHBH, LURD, LsbFirst, Forward));

    button(dlg, "stopButton")->click();
    // The click on stop need not have ended the run when it returns, so the test waits for the
    // window to be idle before it presses start.
    QVERIFY(QTest::qWaitFor([&] { return !dlg.runActive(); }, kRunTimeoutMs));
    // The next run takes it.
    button(dlg, "startButton")->click();
    // A message here would mean that the start was answered with a notice. The rule is then
    // checked straight after the click, because the job is filled as part of starting and not at
    // the end of the run.
    QVERIFY(log.shown.empty());
    verifyRule(job.params.load(), ruleParams(MHBV, RULD, MsbFirst, Forward));
    // Both the run and the progress timer must be finished before the test returns, as the window,
    // the job and the folder are destroyed then.
    QVERIFY(QTest::qWaitFor([&] { return !dlg.runActive() && !dlg.progressTimerActive(); },
                            kRunTimeoutMs));
}

QTEST_MAIN(RulesDialogTest)
#include "rules_dialog_test.moc"
