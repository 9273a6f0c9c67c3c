// The looks dialog from the window's context menu: what it shows, what OK and
// Cancel do to the window's record, the job and the still picture.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <mutex>

#include "core/fill_job.h"
#include "imaging/binarise.h"
#include "imaging/tone.h"
#include "tests/ui/ui_test_util.h"
#include "types/output_fit.h"
#include "ui/looks_dlg.h"
#include "ui/rules_dlg.h"
#include "ui/ui_texts.h"

using namespace uitest;

namespace {

// Opens the dialog through the window's action; choose runs on it, then OK
// (or Cancel) closes it.
void openLooks(MainWindow& dlg, std::function<void(CLooksDlg&)> choose, bool ok = true) {
    // The hook stays set on the window after this helper returns, so it holds its own copies of
    // choose and ok. A choose that captures a test's locals by reference is good only while those
    // locals live.
    dlg.openLooks = [choose, ok](CLooksDlg& looks) {
        choose(looks);
        if (ok) {
            looks.okButton()->click();
        } else {
            looks.reject();
        }
        return looks.result();
    };
    // trigger() runs the connected handler before it returns, so a caller can check the record and
    // the panes on the next line.
    dlg.looksAction()->trigger();
}

// Takes a deep copy under the panes' lock. Without clone() the returned Mat would share its pixels
// with the pane, and a later redraw could change a picture kept for comparison.
cv::Mat stillResult(MainWindow& dlg) {
    std::lock_guard lock(dlg.panes().mutex);
    return dlg.panes().output.clone();
}

cv::Mat stillSource(MainWindow& dlg) {
    std::lock_guard lock(dlg.panes().mutex);
    return dlg.panes().input.clone();
}

// The size and type checks must come first: cv::norm throws on matrices that differ in either. A
// largest difference of 0 means that the pixels are all equal, not merely close.
bool same(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

}  // namespace

// Qt Test runs the private slots in the order declared here. Each one builds its own job and
// window, so no choice carries over to the next. Apart from the first, which also constructs
// dialogs directly, they work through openLooks, then compare the window's record with settings()
// and the result pane with pictures computed in the test.
class LooksDialogTest : public QObject {
    Q_OBJECT
private slots:
    void menuEntryAndWhatTheDialogShows();
    void okTakesTheLooksIntoTheRecordAndTheJob();
    void aChosenAlgorithmClearsTheRadiosUntilOneIsClicked();
    void theStillIsBinarisedAgainWithTheLooks();
    void aFittedStillIsShapedAsTheOutput();
    void cancelChangesNothing();
    void theResultPaneFollowsTheDialogWhileItIsOpen();
};

void LooksDialogTest::menuEntryAndWhatTheDialogShows() {
    // The job is declared before the window that refers to it, so it is destroyed after it.
    ConvertJob job;
    MainWindow dlg(job);
    QCOMPARE(dlg.looksAction()->text(), QString::fromUtf8(kLooksMenuText));
    // The window's current choices, the held band only for the classic diffusions.
    struct Case {
        BinariseAlgorithm algorithm;
        bool holdEnabled;
    };
    const Case cases[] = {
        {BinariseAlgorithm::FourDirectionDiffusion, false},
        {BinariseAlgorithm::Ordered8x8, false},
        {BinariseAlgorithm::FloydSteinberg, true},
        {BinariseAlgorithm::Atkinson, true},
        {BinariseAlgorithm::SierraLite, true},
    };
    for (const Case& c : cases) {
        WindowSettings settings;
        settings.algorithm = c.algorithm;
        settings.params.gamma = 2;
        settings.params.fit = OutputFit::Fill;
        // The dialog is built straight from a settings record, without the window's action. It
        // lives on the stack and is gone at the end of each pass, before its parent window.
        CLooksDlg looks(settings, &dlg);
        // The box's index is the enum's value, so the entries must stand in the enum's order, and
        // there must be one for each algorithm.
        QCOMPARE(looks.algorithmBox()->currentIndex(), static_cast<int>(c.algorithm));
        QCOMPARE(looks.algorithmBox()->count(), algorithmCount());
        QCOMPARE(looks.field<QSpinBox>("hold")->isEnabled(), c.holdEnabled);
        QCOMPARE(looks.field<QDoubleSpinBox>("gamma")->value(), 2.0);
        // Fill is expected as the third entry, index 2.
        QCOMPARE(looks.field<QComboBox>("fit")->currentIndex(), 2);
        QVERIFY(!looks.field<QComboBox>("bar-color")->isEnabled());  // bars only where the picture is fitted
    }
}

void LooksDialogTest::okTakesTheLooksIntoTheRecordAndTheJob() {
    ConvertJob job;
    MainWindow dlg(job);
    openLooks(dlg, [](CLooksDlg& looks) {
        looks.algorithmBox()->setCurrentIndex(static_cast<int>(BinariseAlgorithm::SierraLite));
        looks.field<QSpinBox>("hold")->setValue(24);
        looks.field<QDoubleSpinBox>("brightness")->setValue(30);
        looks.field<QDoubleSpinBox>("contrast")->setValue(0.8);
        looks.field<QDoubleSpinBox>("gamma")->setValue(1.4);
        // click() toggles the box, so the 1 expected in the record below also shows that it
        // started unchecked.
        looks.field<QCheckBox>("auto-levels")->click();
        looks.field<QComboBox>("fit")->setCurrentIndex(static_cast<int>(OutputFit::Fit));
        // A failing check here returns from the lambda only; openLooks would still press OK. The
        // bar colour opens up because the fit was just set to Fit.
        QVERIFY(looks.field<QComboBox>("bar-color")->isEnabled());
        looks.field<QComboBox>("bar-color")->setCurrentIndex(1);
    });
    // A reference to the live record, so it shows what OK stored.
    const WindowSettings& s = dlg.settings();
    QVERIFY(s.algorithm == BinariseAlgorithm::SierraLite);
    QCOMPARE(s.params.holdBand, 24);
    QCOMPARE(s.params.brightness, 30.0);
    QCOMPARE(s.params.contrast, 0.8);
    QCOMPARE(s.params.gamma, 1.4);
    QCOMPARE(s.params.autoLevels, 1);
    QVERIFY(s.params.fit == OutputFit::Fit);
    // The second bar colour, index 1, is stored as the level 255, which is white.
    QCOMPARE(s.params.barLevel, 255);
    // Selected as a radio's click selects: no gray level, the threshold at 128.
    QVERIFY(!child(dlg, "graySlider")->isEnabled());
    // The slider counts in hundredths: 128 * 100 = 12800.
    QCOMPARE(child<QSlider>(dlg, "thresholdSlider")->value(), 12800);

    fillJob(dlg.settings(), job);
    const OutputParams p = job.params.load();
    // The job holds a pointer to the algorithm, compared by address, so algorithmOf has to give
    // the same object on each call.
    QVERIFY(p.algorithm == &algorithmOf(BinariseAlgorithm::SierraLite));
    QCOMPARE(p.holdBand, 24);
    QCOMPARE(p.gamma, 1.4);
    QCOMPARE(p.barLevel, 255);
    // The rules dialog works on a copy of the params: OK there keeps the looks.
    dlg.openRules = [](CRulesDlg& rules) {
        rules.okButton()->click();
        return rules.result();
    };
    button(dlg, "rulesButton")->click();
    QVERIFY(dlg.settings().params.fit == OutputFit::Fit);
    QCOMPARE(dlg.settings().params.holdBand, 24);
}

void LooksDialogTest::aChosenAlgorithmClearsTheRadiosUntilOneIsClicked() {
    ConvertJob job;
    MainWindow dlg(job);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QVERIFY(button(dlg, "fourDirectionRadio")->isChecked());
    openLooks(dlg, [](CLooksDlg& looks) {
        looks.algorithmBox()->setCurrentIndex(static_cast<int>(BinariseAlgorithm::Ordered2x2));
    });
    const char* radios[] = {"fourDirectionRadio", "standardDiffusionRadio", "multiThresholdRadio",
                            "thresholdRadio"};
    for (const char* radio : radios) QVERIFY(!button(dlg, radio)->isChecked());
    // Another control's change reads the radios: none checked keeps the choice.
    button(dlg, "invertCheck")->click();
    // A true result means that the read went through all the fields, so the kept algorithm below
    // is not just the effect of a read that stopped early.
    QVERIFY(dlg.readControls());
    QVERIFY(dlg.settings().algorithm == BinariseAlgorithm::Ordered2x2);
    // A radio chooses again, and the dialog shows it.
    button(dlg, "standardDiffusionRadio")->click();
    QVERIFY(dlg.settings().algorithm == BinariseAlgorithm::StandardDiffusion);
    QVERIFY(child(dlg, "graySlider")->isEnabled());
    openLooks(dlg, [](CLooksDlg& looks) {
        QCOMPARE(looks.algorithmBox()->currentIndex(),
                 static_cast<int>(BinariseAlgorithm::StandardDiffusion));
    });
    // Pressing OK without a change must not clear the radio that stands for the current algorithm.
    QVERIFY(button(dlg, "standardDiffusionRadio")->isChecked());
}

void LooksDialogTest::theStillIsBinarisedAgainWithTheLooks() {
    ConvertJob job;
    MainWindow dlg(job);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    const cv::Mat source = stillSource(dlg);
    const cv::Mat before = stillResult(dlg);

    openLooks(dlg, [](CLooksDlg& looks) {
        looks.algorithmBox()->setCurrentIndex(static_cast<int>(BinariseAlgorithm::Ordered4x4));
    });
    cv::Mat want;
    binariseWith(algorithmOf(BinariseAlgorithm::Ordered4x4), source, want, 0, 0, 128);
    QVERIFY(same(stillResult(dlg), want));
    // Guards the check above: if the ordered result equalled the startup one, a still that was
    // never redone would pass too.
    QVERIFY(!same(stillResult(dlg), before));

    // Only the brightness changes here; Ordered4x4 is still in the record from the first OK, so
    // the expected picture uses it again.
    openLooks(dlg, [](CLooksDlg& looks) { looks.field<QDoubleSpinBox>("brightness")->setValue(60); });
    // applyTone works in place, so it gets a clone; a plain copy of the Mat would share pixels
    // with source and brighten that as well. Tone comes before the binarisation, as the expected
    // result shows.
    cv::Mat toned = source.clone();
    OutputParams brighter;
    brighter.brightness = 60;
    applyTone(toned, brighter);
    binariseWith(algorithmOf(BinariseAlgorithm::Ordered4x4), toned, want, 0, 0, 128);
    QVERIFY(same(stillResult(dlg), want));
}

void LooksDialogTest::aFittedStillIsShapedAsTheOutput() {
    ConvertJob job;
    MainWindow dlg(job);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("100"));
    openLooks(dlg, [](CLooksDlg& looks) {
        looks.algorithmBox()->setCurrentIndex(static_cast<int>(BinariseAlgorithm::Threshold));
        looks.field<QComboBox>("fit")->setCurrentIndex(static_cast<int>(OutputFit::Fit));
        looks.field<QComboBox>("bar-color")->setCurrentIndex(1);
    });
    QCOMPARE(dlg.settings().params.outHeight, 100u);
    // The 380 x 240 picture fitted into 380 x 100 covers columns 111..268; the
    // result sits centred in the 380 x 240 pane, rows 70..169, black around it.
    const cv::Mat result = stillResult(dlg);
    struct Case {
        int x, y, level;
    };
    // The scale is 100 / 240, so 380 columns shrink to 158 and leave 222, which is 111 for each
    // bar. The rows left over are 240 - 100 = 140, 70 above and 70 below. Column 50 is therefore
    // in the left bar on row 120 but outside the output on row 20, and row 200 is below row 169.
    const Case cases[] = {
        {50, 120, 255},   // a white bar
        {330, 160, 255},  // the other
        {50, 20, 0},      // outside the output, in the pane
        {200, 200, 0},
    };
    // at() takes the row first, so y comes before x.
    for (const Case& c : cases) QCOMPARE(int(result.at<uint8_t>(c.y, c.x)), c.level);
}

void LooksDialogTest::cancelChangesNothing() {
    ConvertJob job;
    MainWindow dlg(job);
    // A copy, not a reference: compared with the live record, the algorithm would always equal
    // itself.
    const WindowSettings before = dlg.settings();
    const cv::Mat still = stillResult(dlg);
    openLooks(
        dlg,
        [](CLooksDlg& looks) {
            looks.algorithmBox()->setCurrentIndex(static_cast<int>(BinariseAlgorithm::Atkinson));
            looks.field<QDoubleSpinBox>("gamma")->setValue(3);
        },
        false);
    QVERIFY(dlg.settings().algorithm == before.algorithm);
    QCOMPARE(dlg.settings().params.gamma, 1.0);
    QVERIFY(button(dlg, "fourDirectionRadio")->isChecked());
    QVERIFY(same(stillResult(dlg), still));
}

// Each change in the open dialog shows in the result pane at once; OK keeps
// the last, Cancel puts the window's looks back.
void LooksDialogTest::theResultPaneFollowsTheDialogWhileItIsOpen() {
    for (const bool ok : {true, false}) {
        ConvertJob job;
        MainWindow dlg(job);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        const cv::Mat source = stillSource(dlg);
        const cv::Mat before = stillResult(dlg);
        cv::Mat ordered, brighter;
        binariseWith(algorithmOf(BinariseAlgorithm::Ordered4x4), source, ordered, 0, 0, 128);
        cv::Mat toned = source.clone();
        OutputParams tone;
        tone.brightness = 60;
        applyTone(toned, tone);
        binariseWith(algorithmOf(BinariseAlgorithm::Ordered4x4), toned, brighter, 0, 0, 128);
        // Stays false if the hook never runs or if a check inside it fails, since such a failure
        // leaves only the lambda. The check after openLooks then ends the test.
        bool seen = false;
        openLooks(
            dlg,
            [&](CLooksDlg& looks) {
                looks.algorithmBox()->setCurrentIndex(
                    static_cast<int>(BinariseAlgorithm::Ordered4x4));
                // No events are processed between the change and this check, so the pane must be
                // redone before setCurrentIndex returns. stillResult also takes the panes' lock,
                // so the window must not hold it while the dialog is open.
                QVERIFY(same(stillResult(dlg), ordered));
                looks.field<QDoubleSpinBox>("brightness")->setValue(60);
                QVERIFY(same(stillResult(dlg), brighter));
                seen = true;
            },
            ok);
        QVERIFY(seen);
        // Cancel has to bring back the picture as well as the record, because the pane already
        // showed the brighter one.
        QVERIFY(same(stillResult(dlg), ok ? brighter : before));
        QCOMPARE(dlg.settings().algorithm,
                 ok ? BinariseAlgorithm::Ordered4x4 : BinariseAlgorithm::FourDirectionDiffusion);
        QCOMPARE(dlg.settings().params.brightness, ok ? 60.0 : 0.0);
    }
}

// Supplies main() with a QApplication and runs the slots. The class with Q_OBJECT is defined in a
// .cpp, so its moc output has to be included below it.
QTEST_MAIN(LooksDialogTest)
#include "looks_dialog_test.moc"
