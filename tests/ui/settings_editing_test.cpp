// The window's wiring of the settings rules: radios, sliders, level and range
// fields with their settle timers, output fields, fit boxes and "修改"; which
// edits reach a running job and which binarise the still picture; the source
// and output choosers.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>
#include <mutex>

#include "encode/modulo_rule.h"
#include "imaging/binarise.h"
#include "tests/ui/ui_test_util.h"
#include "ui/rules_dlg.h"

using namespace uitest;

namespace {

// The upper bound for a wait on a real run. The waits poll and return as soon as their condition
// holds, so a generous value costs time only when a test is about to fail.
constexpr int kRunTimeoutMs = 30000;
// Typed values settle this soon in the tests that do not time the settling.
constexpr int kQuickSettleMs = 20;

// The result pane filled with a value no algorithm writes, so that a
// binarisation of the still picture shows.
constexpr uint8_t kUntouched = 77;

// Call this after the set-up and just before the action under test. What was drawn earlier is then
// painted over, and a later change of the pane can only come from that action. The mutex is taken
// because a run's thread may write the same picture.
void markResultPane(MainWindow& dlg) {
    std::lock_guard lock(dlg.panes().mutex);
    dlg.panes().output.setTo(cv::Scalar::all(kUntouched));
}

// True only when not one pixel still holds the marker, so a pane redrawn in part does not count.
// It is not the opposite of resultPaneUntouched: a half-written pane fails both checks.
bool stillRebinarised(MainWindow& dlg) {
    std::lock_guard lock(dlg.panes().mutex);
    return cv::countNonZero(dlg.panes().output == kUntouched) == 0;
}

// Every pixel must still hold the marker. The comparison gives a mask that is non-zero where the
// pixel is 77, and its count has to equal the total number of pixels.
bool resultPaneUntouched(MainWindow& dlg) {
    std::lock_guard lock(dlg.panes().mutex);
    const cv::Mat& out = dlg.panes().output;
    return cv::countNonZero(out == kUntouched) == static_cast<int>(out.total());
}

// The share of light pixels in the result pane.
double lightShare(MainWindow& dlg) {
    // Any non-zero pixel counts as light, so 25 such pixels out of 100 give 0.25. The lock covers
    // both the count and the total, so that they belong to the same picture while a preview is
    // drawing.
    std::lock_guard lock(dlg.panes().mutex);
    const cv::Mat& out = dlg.panes().output;
    return double(cv::countNonZero(out)) / double(out.total());
}

// A new job's observer is null and a fill points it at the window, so this tells whether the
// window has written its settings into the job. It stays true after the first fill, so each check
// needs a fresh job.
bool filled(const ConvertJob& job, MainWindow& dlg) {
    return job.observer == static_cast<RunObserver*>(&dlg);
}

// Both conditions are needed, since the refresh timer and the run's thread do not stop at the same
// moment. qWaitFor keeps processing events while it polls, so what the run posts to the window is
// still delivered. The result is false on a timeout, so callers must check it.
bool waitForRunEnd(MainWindow& dlg) {
    return QTest::qWaitFor([&] { return !dlg.runActive() && !dlg.progressTimerActive(); },
                           kRunTimeoutMs);
}

// Waits out the settle timers, which leave no trace of their own while idle.
void waitForSettling() { QTest::qWait(kQuickSettleMs * 10); }

}  // namespace

// Every test builds its own job and window, so no settings carry over from one test to the next.
// Only the folder and the clips are shared, and the tests must leave those clips as they are.
class SettingsEditingTest : public QObject {
    Q_OBJECT
private slots:
    void algorithmRadiosSetTheLevels();
    void typedLevelsSettleAfterASecond();
    void slidersRebinariseTheStillPicture();
    void outputFieldsAreClamped();
    void cropFieldsAreClampedWhenModifying();
    void modifyWithoutASource();
    void fitBoxesExcludeEachOther();

    // Qt Test recognises this slot by its name and calls it before the first test, wherever it is
    // declared. The tests listed above it can therefore use the clips too.
    void initTestCase();
    void firstDisplayTakesTheLevelsFromTheSliders();
    void typingIsNotOverwrittenByTheSlider();
    void everyEditReachesARunningJobOrTheStillPicture();
    void cropClampsOnA640x480Source();
    void timeRangeOfA25FpsSource();
    void timesOfASourceWithoutARate();
    void startAndPreviewRefuseARateOfZero();
    void invertDuringAPreviewChangesTheNextFrames();
    void sourceAndOutputChoices();
    void choosersOfferTheFileTypes();
    void aChineseFolderWorksFromTheWindow();

private:
    // Deleted with its contents when the test object goes, so the tests need not remove the clips
    // and outputs they make here.
    QTemporaryDir dir_;
    // No test may convert this clip to its default output: startAndPreviewRefuseARateOfZero takes
    // the absence of the ".bin" file beside it as proof that nothing was written.
    QString smallClip_;  // 5 frames of 64 x 48 at 10 fps
    QString vgaClip_;    // 250 frames of 640 x 480 at 25 fps
};

// Clicking an algorithm has to reset both levels, not only switch the algorithm. The order of the
// rows helps to show it: the second leaves the grey level at 4, so the 16 in the third can only
// come from a reset.
void SettingsEditingTest::algorithmRadiosSetTheLevels() {
    ConvertJob job;
    MainWindow dlg(job);
    struct Case {
        const char* radio;
        bool grayEnabled;
        const char* grayText;
        const char* thresholdText;
        BinariseAlgorithm algorithm;
    };
    const Case cases[] = {
        {"thresholdRadio", false, "16", "128", BinariseAlgorithm::Threshold},
        {"multiThresholdRadio", true, "4", "128", BinariseAlgorithm::MultiThreshold},
        {"standardDiffusionRadio", true, "16", "128", BinariseAlgorithm::StandardDiffusion},
    };
    for (const Case& c : cases) {
        // Slider positions are hundredths of a level, so 500 stands for a threshold of 5. Without
        // this move, the 12800 expected below could simply be the position the slider already had.
        child<QSlider>(dlg, "thresholdSlider")->setValue(500);  // moved away first
        button(dlg, c.radio)->click();
        QVERIFY(dlg.settings().algorithm == c.algorithm);
        QCOMPARE(child(dlg, "graySlider")->isEnabled(), c.grayEnabled);
        QCOMPARE(edit(dlg, "grayEdit")->isEnabled(), c.grayEnabled);
        QCOMPARE(edit(dlg, "grayEdit")->text(), QString::fromUtf8(c.grayText));
        QCOMPARE(edit(dlg, "thresholdEdit")->text(), QString::fromUtf8(c.thresholdText));
        QCOMPARE(child<QSlider>(dlg, "thresholdSlider")->value(), 12800);
        QCOMPARE(dlg.settings().params.threshold, 128.0);
    }
}

// The settle interval is left at its default here, unlike in the tests that shorten it, so each
// row takes about a second.
void SettingsEditingTest::typedLevelsSettleAfterASecond() {
    ConvertJob job;
    MainWindow dlg(job);
    dlg.show();
    // A field can hold the keyboard focus only in an active window, and the behaviour tested here
    // depends on that focus.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    struct Case {
        const char* typed;
        const char* shown;
        double threshold;
        int position;
    };
    // 300 is cut to the upper limit 256, and "abc", which is no number, ends at the lower limit 1.
    // For 12.25 the field shows only 12, while the setting keeps 12.25 and the slider stands at
    // 1225: the shown text is shorter than the value in use.
    const Case cases[] = {
        {"300", "256", 256, 25600},
        {"12.25", "12", 12.25, 1225},
        {"abc", "1", 1, 100},
    };
    for (const Case& c : cases) {
        typeInto(edit(dlg, "thresholdEdit"), QString::fromUtf8(c.typed));
        // While the field has the focus, the slider leaves the text alone.
        QCOMPARE(edit(dlg, "thresholdEdit")->text(), QString::fromUtf8(c.typed));
        // Only the text is polled. The slider and the setting are compared straight afterwards
        // without a wait, so all three must have settled by the time the new text can be seen.
        QTRY_COMPARE_WITH_TIMEOUT(edit(dlg, "thresholdEdit")->text(), QString::fromUtf8(c.shown),
                                  3000);
        QCOMPARE(child<QSlider>(dlg, "thresholdSlider")->value(), c.position);
        QCOMPARE(dlg.settings().params.threshold, c.threshold);
    }
}

void SettingsEditingTest::slidersRebinariseTheStillPicture() {
    ConvertJob job;
    MainWindow dlg(job);
    // Selects the algorithm whose result depends directly on the threshold and resets the level to
    // 128, so the picture taken next is the one for 128.
    button(dlg, "thresholdRadio")->click();
    // A deep copy is needed. A plain cv::Mat assignment would share the pane's pixels, and a
    // redraw in place would then change the "before" picture as well.
    const cv::Mat before = dlg.panes().output.clone();
    child<QSlider>(dlg, "thresholdSlider")->setValue(300);  // threshold 3: almost all light
    QCOMPARE(edit(dlg, "thresholdEdit")->text(), QStringLiteral("3"));
    QCOMPARE(dlg.settings().params.threshold, 3.0);
    const cv::Mat after = dlg.panes().output;
    QVERIFY(cv::countNonZero(after) > cv::countNonZero(before));
}

// These fields correct themselves while the text is being typed. The corrected text is compared at
// once, with no settle timer to wait for.
void SettingsEditingTest::outputFieldsAreClamped() {
    ConvertJob job;
    MainWindow dlg(job);
    struct Case {
        const char* field;
        const char* typed;
        const char* shown;
    };
    // The limits are 0 to 600 for the rate, 1 to 1920 for the width and 1 to 1080 for the height.
    // A rate of 0 is accepted by the field and refused only when a run is started; the last row
    // shows that a value within the limits stays as typed.
    const Case cases[] = {
        {"outputRateEdit", "1000", "600"}, {"outputRateEdit", "-5", "0"},
        {"outWidthEdit", "0", "1"},        {"outWidthEdit", "5000", "1920"},
        {"outHeightEdit", "2000", "1080"}, {"outHeightEdit", "64", "64"},
    };
    for (const Case& c : cases) {
        typeInto(edit(dlg, c.field), QString::fromUtf8(c.typed));
        QCOMPARE(edit(dlg, c.field)->text(), QString::fromUtf8(c.shown));
    }
}

void SettingsEditingTest::cropFieldsAreClampedWhenModifying() {
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("c.avi"));
    QVERIFY(writeClip(clip.toStdString(), 3, 10, 64, 48));
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    chooseFiles(dlg, clip);
    QCOMPARE(edit(dlg, "cropWidthEdit")->text(), QStringLiteral("64"));
    button(dlg, "modifyCheck")->click();
    QVERIFY(log.shown.empty());
    QVERIFY(edit(dlg, "cropXEdit")->isEnabled());
    struct Case {
        const char* field;
        const char* typed;
        const char* shown;
    };
    // The source is 64 pixels wide, so the offset ends at 63, the last column, while the width
    // runs from 1 to 64. The rows leave values unlike the probed ones in cropXEdit and
    // sourceRateEdit, which gives the restoring checked at the end something to undo.
    const Case cases[] = {
        {"cropXEdit", "700", "63"},
        {"cropWidthEdit", "0", "1"},
        {"cropWidthEdit", "900", "64"},
        {"sourceRateEdit", "1000", "600"},
    };
    for (const Case& c : cases) {
        typeInto(edit(dlg, c.field), QString::fromUtf8(c.typed));
        QCOMPARE(edit(dlg, c.field)->text(), QString::fromUtf8(c.shown));
    }
    // Clearing "修改" brings the probed values back and locks the fields.
    button(dlg, "modifyCheck")->click();
    QVERIFY(!edit(dlg, "cropXEdit")->isEnabled());
    QCOMPARE(edit(dlg, "cropXEdit")->text(), QStringLiteral("0"));
    QCOMPARE(edit(dlg, "cropWidthEdit")->text(), QStringLiteral("64"));
    QCOMPARE(edit(dlg, "sourceRateEdit")->text(), QStringLiteral("10"));
}

void SettingsEditingTest::modifyWithoutASource() {
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    button(dlg, "modifyCheck")->click();
    QCOMPARE(log.shown.size(), size_t{1});
    QCOMPARE(log.shown[0].first, QStringLiteral("请先打开一个视频文件"));
    QCOMPARE(log.shown[0].second, QMessageBox::Warning);
    // The click ticks the box first, so the window has to untick it again after the warning. A box
    // left ticked would claim that the crop and time fields are open while they are still locked.
    QVERIFY(!button(dlg, "modifyCheck")->isChecked());
    QVERIFY(!edit(dlg, "cropXEdit")->isEnabled());
}

// Within the input pair and the output pair at most one box may be ticked, and with neither ticked
// the mode is Centre. The two pairs do not affect each other.
void SettingsEditingTest::fitBoxesExcludeEachOther() {
    ConvertJob job;
    MainWindow dlg(job);
    struct Case {
        const char* box;
        bool autoFitInput, fillInput, autoFitOutput, fillOutput;
        FitMode inputFit, outputFit;
    };
    // The rows run on one window, and each starts from the state the row before it left. The
    // second ticks auto-fit while fill is on and must clear fill; the third clicks the same box
    // again and falls back to Centre. Reordering the rows changes what is expected.
    const Case cases[] = {
        {"fillInputCheck", false, true, false, false, FitMode::Fill, FitMode::Centre},
        {"autoFitInputCheck", true, false, false, false, FitMode::AutoFit, FitMode::Centre},
        {"autoFitInputCheck", false, false, false, false, FitMode::Centre, FitMode::Centre},
        {"autoFitOutputCheck", false, false, true, false, FitMode::Centre, FitMode::AutoFit},
        {"fillOutputCheck", false, false, false, true, FitMode::Centre, FitMode::Fill},
    };
    for (const Case& c : cases) {
        button(dlg, c.box)->click();
        QCOMPARE(button(dlg, "autoFitInputCheck")->isChecked(), c.autoFitInput);
        QCOMPARE(button(dlg, "fillInputCheck")->isChecked(), c.fillInput);
        QCOMPARE(button(dlg, "autoFitOutputCheck")->isChecked(), c.autoFitOutput);
        QCOMPARE(button(dlg, "fillOutputCheck")->isChecked(), c.fillOutput);
        QVERIFY(dlg.settings().inputFit == c.inputFit);
        QVERIFY(dlg.settings().outputFit == c.outputFit);
    }
}

// When a check fails here, Qt Test skips all the tests, so none of them runs on a missing clip.
void SettingsEditingTest::initTestCase() {
    QVERIFY(dir_.isValid());
    smallClip_ = dir_.filePath(QStringLiteral("small.avi"));
    vgaClip_ = dir_.filePath(QStringLiteral("vga.avi"));
    QVERIFY(writeClip(smallClip_.toStdString(), 5, 10, 64, 48));
    // 250 frames at 25 fps last exactly 10 seconds with 0.04 seconds per frame. The expected texts
    // and frame numbers in timeRangeOfA25FpsSource rest on these figures.
    QVERIFY(writeClip(vgaClip_.toStdString(), 250, 25, 640, 480));
}

// The texts put in before the first display differ from the slider positions, so the values 16 and
// 128 seen afterwards must have been taken from the sliders. The pane is marked before show() for
// the same reason: the binarisation has to come from the display itself.
void SettingsEditingTest::firstDisplayTakesTheLevelsFromTheSliders() {
    ConvertJob job;
    MainWindow dlg(job);
    setQuietly(edit(dlg, "grayEdit"), QString());
    setQuietly(edit(dlg, "thresholdEdit"), QStringLiteral("7"));
    markResultPane(dlg);
    dlg.show();
    QCOMPARE(edit(dlg, "grayEdit")->text(), QStringLiteral("16"));
    QCOMPARE(edit(dlg, "thresholdEdit")->text(), QStringLiteral("128"));
    QCOMPARE(dlg.settings().params.threshold, 128.0);
    QVERIFY(stillRebinarised(dlg));
    // Only the first display: showing the window again leaves the fields alone.
    dlg.hide();
    // The text again disagrees with the slider, which stands for 128. If the second display ran
    // the first one's set-up once more, the 7 would be replaced.
    setQuietly(edit(dlg, "thresholdEdit"), QStringLiteral("7"));
    dlg.show();
    QCOMPARE(edit(dlg, "thresholdEdit")->text(), QStringLiteral("7"));
}

void SettingsEditingTest::typingIsNotOverwrittenByTheSlider() {
    ConvertJob job;
    MainWindow dlg(job);
    dlg.settleIntervalMs = 60000;  // the typed value must not settle meanwhile
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto* slider = child<QSlider>(dlg, "thresholdSlider");
    typeInto(edit(dlg, "thresholdEdit"), QStringLiteral("40"));
    // The typed value reaches the settings at once, although the settle timer is a minute away.
    // Settling later only tidies the text and brings the slider along.
    QCOMPARE(dlg.settings().params.threshold, 40.0);
    // The slider moves under the typing: neither the text nor the value follows.
    slider->setValue(20000);
    // The slider now stands for 200, yet both the text and the setting keep 40. Otherwise a moving
    // slider would overwrite a number the user is halfway through typing.
    QCOMPARE(edit(dlg, "thresholdEdit")->text(), QStringLiteral("40"));
    QCOMPARE(dlg.settings().params.threshold, 40.0);
    // Both texts are taken on every change, whichever field changed.
    typeInto(edit(dlg, "grayEdit"), QStringLiteral("3.5"));
    QCOMPARE(dlg.settings().params.grayLevel, 3.5);
    QCOMPARE(dlg.settings().params.threshold, 40.0);
    // With the focus elsewhere the slider sets both again.
    child(dlg, "sourceOpenButton")->setFocus();
    // This flag decides which side wins, the text or the slider. It has to be cleared by the loss
    // of focus before the next move of the slider is tried.
    QVERIFY(!dlg.settings().levelEditFocused);
    slider->setValue(3000);
    QCOMPARE(edit(dlg, "thresholdEdit")->text(), QStringLiteral("30"));
    QCOMPARE(dlg.settings().params.threshold, 30.0);
}

// Each row is tried twice, idle and running, on a new job and window. Two things are observed:
// whether the edit filled the job, seen from its observer, and whether it redrew the still
// picture, seen from the marked result pane. No real run is started.
void SettingsEditingTest::everyEditReachesARunningJobOrTheStillPicture() {
    struct Row {
        const char* event;
        std::function<void(MainWindow&)> edit;
        // Set for the edits that settle by a timer: nothing happens before it.
        std::function<void(MainWindow&)> settle;
        // The edit as a fill shows it in the job.
        std::function<bool(const ConvertJob&)> inJob;
        // The three flags are independent. Most edits fill the job only during a run, because a
        // Start fills it anyway; the rules dialog is the reverse, filling while idle and not while
        // running, and "添加" does neither.
        bool fillsWhileRunning;
        bool fillsWhileIdle;
        bool rebinarisesWhileIdle;
    };
    // The returned function outlives this call, so it captures the pointer by value. That is
    // enough because the names passed in are string literals, which last for the whole program.
    const auto click = [](const char* name) {
        return [name](MainWindow& dlg) { button(dlg, name)->click(); };
    };
    const auto type = [](const char* name, const char* text) {
        return
            [name, text](MainWindow& dlg) { typeInto(edit(dlg, name), QString::fromUtf8(text)); };
    };
    // The time row can be worked out: 0.2 seconds at the clip's 10 fps is frame 2, and at the
    // output rate of 30 it is 6 output frames. The crop field corrects its text at once, but its
    // value reaches the job only through the range timer, so that row has a settle step too.
    const Row rows[] = {
        {"algorithm radio", click("thresholdRadio"), nullptr,
         [](const ConvertJob& j) {
             // The job holds a pointer to the algorithm, so the addresses are compared. This
             // relies on algorithmOf returning a reference to the same object on every call.
             return j.params.load().algorithm == &algorithmOf(BinariseAlgorithm::Threshold);
         },
         true, false, true},
        {"slider", [](MainWindow& dlg) { child<QSlider>(dlg, "thresholdSlider")->setValue(5000); },
         nullptr, [](const ConvertJob& j) { return j.params.load().threshold == 50; }, true, false,
         true},
        {"level field and its timer", type("thresholdEdit", "77"),
         [](MainWindow& dlg) {
             // This timer does leave a visible trace, the slider moving to 77 times 100, so the
             // row polls for it and need not wait a fixed time.
             QTRY_COMPARE(child<QSlider>(dlg, "thresholdSlider")->value(), 7700);
         },
         [](const ConvertJob& j) { return j.params.load().threshold == 77; }, true, false, true},
        {"crop field and the range timer", type("cropXEdit", "5"),
         [](MainWindow&) { waitForSettling(); },
         [](const ConvertJob& j) { return j.crop.load().x == 5u; }, true, false, false},
        {"time field and the range timer", type("endTimeEdit", "0.2"),
         [](MainWindow&) { waitForSettling(); },
         [](const ConvertJob& j) { return j.spec.load().endFrame == 2u && j.endOut == 6u; }, true,
         false, false},
        {"output width", type("outWidthEdit", "100"), nullptr,
         [](const ConvertJob& j) { return j.params.load().outWidth == 100; }, true, false, false},
        {"output rate", type("outputRateEdit", "12.5"), nullptr,
         [](const ConvertJob& j) { return j.outputRate == 12.5; }, true, false, false},
        {"fit box", click("fillInputCheck"), nullptr,
         [](const ConvertJob& j) { return j.inputFit == FitMode::Fill; }, true, false, false},
        {"输入浏览", click("showInputCheck"), nullptr,
         [](const ConvertJob& j) { return !j.showInput; }, true, false, false},
        {"输出跳帧", click("outputEveryTenthCheck"), nullptr,
         [](const ConvertJob& j) { return j.outputEveryTenth.load(); }, true, false, false},
        // The idle pane shows the frames as they will be written, inverted.
        {"反相", click("invertCheck"), nullptr,
         [](const ConvertJob& j) { return j.params.load().invert; }, true, false, true},
        {"添加", click("appendCheck"), nullptr, nullptr, false, false, false},
        {"rules dialog",
         [](MainWindow& dlg) {
             // Stands in for opening the dialog: it makes the choice, presses OK and hands back
             // the dialog's result, so the test is not held up by a modal window. The radio has to
             // be clicked before OK, and the hook set before the button that uses it.
             dlg.openRules = [](CRulesDlg& rules) {
                 rules.radio(RulesItem::MvbvRadio)->click();
                 rules.okButton()->click();
                 return rules.result();
             };
             button(dlg, "rulesButton")->click();
         },
         nullptr, [](const ConvertJob& j) { return j.params.load().scanMode == MVBV; }, false, true,
         false},
    };
    for (const Row& row : rows) {
        for (const bool running : {false, true}) {
            const QByteArray what = QByteArray(row.event) + (running ? " (running)" : " (idle)");
            ConvertJob job;
            MainWindow dlg(job);
            MessageLog log;
            log.attach(dlg);
            dlg.settleIntervalMs = kQuickSettleMs;
            dlg.show();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            chooseFiles(dlg, smallClip_);
            // Ticked for every row, because the crop and time fields accept typing only while "修改"
            // is on.
            button(dlg, "modifyCheck")->click();
            // Neither choosing the files nor ticking "修改" may fill the job. If they did, filled()
            // would already be true and would say nothing about the row's edit.
            QVERIFY(job.observer == nullptr);
            markResultPane(dlg);
            // Only the flag is set; there is no thread behind it. The window takes the job for a
            // running one, while the test stays the only one that touches the panes.
            job.running = running;  // as the decode thread sets it

            row.edit(dlg);
            if (row.settle) {
                // No events are processed between the end of the edit and these checks, so the
                // settle timer cannot fire in between. Anything seen here would have been done by
                // the edit itself.
                QVERIFY2(job.observer == nullptr, what);
                QVERIFY2(resultPaneUntouched(dlg), what);
                row.settle(dlg);
            }
            const bool fills = running ? row.fillsWhileRunning : row.fillsWhileIdle;
            QVERIFY2(filled(job, dlg) == fills, what);
            // Only the "添加" row has no inJob function, and it never fills the job. Calling an
            // empty std::function would throw, so a row that fills must supply one.
            if (fills) QVERIFY2(row.inJob(job), what);
            // Never while a run may write the panes.
            const bool rebinarises = !running && row.rebinarisesWhileIdle;
            QVERIFY2(rebinarises ? stillRebinarised(dlg) : resultPaneUntouched(dlg), what);
            QVERIFY2(log.shown.empty(), what);
            // Put back before the window is destroyed at the end of this pass, because its
            // destructor stops and waits for a run in progress.
            job.running = false;
        }
    }
}

void SettingsEditingTest::cropClampsOnA640x480Source() {
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    chooseFiles(dlg, vgaClip_);
    button(dlg, "modifyCheck")->click();
    struct Case {
        const char* field;
        const char* typed;
        const char* shown;
    };
    // An offset stops at 639 or 479, one short of the frame's size, so that it always names a
    // pixel; a size runs from 1 up to 640 or 480. The row with 639 is the limit itself and has to
    // stay unchanged.
    const Case cases[] = {
        {"cropXEdit", "700", "639"},      {"cropXEdit", "639", "639"},
        {"cropYEdit", "480", "479"},      {"cropWidthEdit", "0", "1"},
        {"cropWidthEdit", "900", "640"},  {"cropHeightEdit", "0", "1"},
        {"cropHeightEdit", "481", "480"}, {"cropHeightEdit", "100", "100"},
    };
    for (const Case& c : cases) {
        typeInto(edit(dlg, c.field), QString::fromUtf8(c.typed));
        QVERIFY2(edit(dlg, c.field)->text() == QString::fromUtf8(c.shown), c.typed);
    }
    // The rectangle is not held to the frame as a whole.
    QCOMPARE(dlg.settings().cropX, 639u);
    // An offset of 639 and a width of 640 reach to column 1279, far past the frame. Each field is
    // limited on its own, and typing in one does not shrink the other.
    QCOMPARE(dlg.settings().cropWidth, 640u);
    QVERIFY(log.shown.empty());
}

void SettingsEditingTest::timeRangeOfA25FpsSource() {
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    chooseFiles(dlg, vgaClip_);
    QCOMPARE(dlg.settings().probedRate, 25.0);
    QCOMPARE(dlg.settings().frameCount, 250);
    QCOMPARE(edit(dlg, "startTimeEdit")->text(), QStringLiteral("0.000"));
    QCOMPARE(edit(dlg, "endTimeEdit")->text(), QStringLiteral("10.000"));
    button(dlg, "modifyCheck")->click();
    // The source rate typed does not convert the seconds; the probed one does.
    typeInto(edit(dlg, "sourceRateEdit"), QStringLiteral("50"));
    // Typed times wait a second before they settle.
    typeInto(edit(dlg, "startTimeEdit"), QStringLiteral("0.05"));
    // Half a second is well inside the default interval of about a second, so the typed text must
    // still stand. This is why the interval is shortened only further down.
    QTest::qWait(500);
    QCOMPARE(edit(dlg, "startTimeEdit")->text(), QStringLiteral("0.05"));
    // 0.05 seconds times the probed 25 fps is 1.25, cut to frame 1, which is shown as 1/25 =
    // 0.040. With the typed rate of 50 the product would have been 2.5.
    QTRY_COMPARE_WITH_TIMEOUT(edit(dlg, "startTimeEdit")->text(), QStringLiteral("0.040"), 3000);
    QCOMPARE(dlg.settings().startFrame, 1u);
    dlg.settleIntervalMs = kQuickSettleMs;
    struct Case {
        const char* field;
        const char* typed;
        const char* start;
        const char* end;
        uint32_t startFrame, endFrame;
    };
    // Each row starts from the range the row before it left, so the order matters. The start is
    // held at least one frame before the end: 12 seconds would be frame 300 but becomes 249, shown
    // as 9.960. With the end at 100, both 6 and 4 seconds give 99. An end of 4.01 seconds is
    // 100.25, cut to frame 100.
    const Case cases[] = {
        {"startTimeEdit", "0", "0.000", "10.000", 0, 250},
        {"endTimeEdit", "20", "0.000", "10.000", 0, 250},
        {"startTimeEdit", "12", "9.960", "10.000", 249, 250},  // beyond the end
        {"endTimeEdit", "5", "9.960", "10.000", 249, 250},     // before the start
        {"startTimeEdit", "2", "2.000", "10.000", 50, 250},
        {"endTimeEdit", "4.01", "2.000", "4.000", 50, 100},
        {"startTimeEdit", "6", "3.960", "4.000", 99, 100},  // held to the end in effect
        {"startTimeEdit", "4", "3.960", "4.000", 99, 100},  // held before the end
        {"startTimeEdit", "0.05", "0.040", "4.000", 1, 100},
    };
    for (const Case& c : cases) {
        typeInto(edit(dlg, c.field), QString::fromUtf8(c.typed));
        // Until the timer fires the typed text stands.
        QCOMPARE(edit(dlg, c.field)->text(), QString::fromUtf8(c.typed));
        // No typed text in the table equals its settled form, such as "2" and "2.000", so this
        // polling cannot succeed before the timer has fired. The frame numbers below can then be
        // compared without a wait.
        QTRY_COMPARE(edit(dlg, "startTimeEdit")->text(), QString::fromUtf8(c.start));
        QTRY_COMPARE(edit(dlg, "endTimeEdit")->text(), QString::fromUtf8(c.end));
        QCOMPARE(dlg.settings().startFrame, c.startFrame);
        QCOMPARE(dlg.settings().endFrame, c.endFrame);
    }
    // The typed source rate is kept as a setting of its own, although it took no part in
    // converting the times.
    QCOMPARE(dlg.settings().sourceRate, 50.0);
    QVERIFY(log.shown.empty());
}

void SettingsEditingTest::timesOfASourceWithoutARate() {
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    chooseFiles(dlg, smallClip_);
    // As a source whose container gives no rate reports it.
    dlg.settings().probedRate = 0;
    button(dlg, "modifyCheck")->click();
    dlg.settleIntervalMs = kQuickSettleMs;
    typeInto(edit(dlg, "startTimeEdit"), QStringLiteral("3"));
    typeInto(edit(dlg, "endTimeEdit"), QStringLiteral("7"));
    // Without a rate there is no way from seconds to frames or back. Both fields then have to show
    // zero, not the result of a division by zero, and no message appears.
    QTRY_COMPARE(edit(dlg, "startTimeEdit")->text(), QStringLiteral("0.000"));
    QTRY_COMPARE(edit(dlg, "endTimeEdit")->text(), QStringLiteral("0.000"));
    QVERIFY(log.shown.empty());
}

void SettingsEditingTest::startAndPreviewRefuseARateOfZero() {
    struct Case {
        const char* sourceRate;
        const char* outputRate;
        const char* button;
    };
    // Either rate being zero is enough for a refusal, for a conversion and for a preview alike.
    // With both at zero there must still be exactly one message, which the check on the log's size
    // covers.
    const Case cases[] = {
        {"0", "30", "startButton"}, {"0", "30", "sourcePreviewButton"},
        {"10", "0", "startButton"}, {"10", "0", "sourcePreviewButton"},
        {"0", "0", "startButton"},  {"-3", "0", "sourcePreviewButton"},
    };
    for (const Case& c : cases) {
        ConvertJob job;
        MainWindow dlg(job);
        MessageLog log;
        log.attach(dlg);
        chooseFiles(dlg, smallClip_);
        button(dlg, "modifyCheck")->click();
        typeInto(edit(dlg, "sourceRateEdit"), QString::fromUtf8(c.sourceRate));
        typeInto(edit(dlg, "outputRateEdit"), QString::fromUtf8(c.outputRate));
        // The fields take it.
        QCOMPARE(edit(dlg, "outputRateEdit")->text(), QString::fromUtf8(c.outputRate));
        button(dlg, c.button)->click();
        QCOMPARE(log.shown.size(), size_t{1});
        QCOMPARE(log.shown[0].first, QStringLiteral("帧速和帧率必须大于零。"));
        QVERIFY(!dlg.runActive());
        QVERIFY(!dlg.progressTimerActive());
        QVERIFY(job.mode == RunMode::Idle);
        // The refusal comes before the job is filled and before the output is opened, so neither
        // the job nor the disk shows a trace of the attempt.
        QVERIFY(job.observer == nullptr);
        QVERIFY(!QFile::exists(smallClip_ + QStringLiteral(".bin")));
        // Nothing stays locked.
        for (const char* name : {"sourcePreviewButton", "startButton", "sourceOpenButton",
                                 "outputOpenButton", "outWidthEdit", "outputRateEdit"}) {
            QVERIFY2(child(dlg, name)->isEnabled(), name);
        }
    }
}

// The picture is mostly dark, so its share of light pixels is below 0.4, and inverting it turns a
// share s into about 1 - s, above 0.6. The gap between the two limits keeps a small deviation from
// passing for an inversion.
void SettingsEditingTest::invertDuringAPreviewChangesTheNextFrames() {
    const QString clip = dir_.filePath(QStringLiteral("long.avi"));
    QVERIFY(writeClip(clip.toStdString(), 80, 10, 64, 48));  // dark, with a light bar
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    useQuickRuns(dlg);
    dlg.show();
    chooseFiles(dlg, clip);
    button(dlg, "thresholdRadio")->click();
    button(dlg, "sourcePreviewButton")->click();
    // Waits for frames written by the run. Before that, the pane could still hold the still
    // picture binarised when the radio was clicked.
    QTRY_VERIFY_WITH_TIMEOUT(job.writtenCount >= 2, kRunTimeoutMs);
    QVERIFY(lightShare(dlg) < 0.4);
    button(dlg, "invertCheck")->click();
    // The job has the new value as soon as the click returns; only the picture has to be waited
    // for, until the run has processed a further frame.
    QCOMPARE(job.params.load().invert, 1);
    QTRY_VERIFY_WITH_TIMEOUT(lightShare(dlg) > 0.6, kRunTimeoutMs);
    // Shows that the inverted frames came from the run already going. The clip has to be long
    // enough for this check and for switching back before the preview ends by itself.
    QVERIFY(job.running);  // still the same preview
    button(dlg, "invertCheck")->click();
    QTRY_VERIFY_WITH_TIMEOUT(lightShare(dlg) < 0.4, kRunTimeoutMs);
    button(dlg, "stopButton")->click();
    QVERIFY(waitForRunEnd(dlg));
    QVERIFY(log.shown.empty());
}

void SettingsEditingTest::sourceAndOutputChoices() {
    const QString other = dir_.filePath(QStringLiteral("other.avi"));
    QVERIFY(writeClip(other.toStdString(), 3, 10, 80, 60));
    const QString broken = dir_.filePath(QStringLiteral("broken.avi"));
    {
        // The inner block closes the file before the window tries to open it, so the bytes written
        // are on disk by then.
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a video");
    }
    const QString outC = dir_.filePath(QStringLiteral("out.C"));
    const QString smallOut = smallClip_ + QStringLiteral(".bin");

    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    // Each step names the button to press and the answer its chooser gives. All steps share one
    // window, so the source, output type and crop width accepted by one step are what the next
    // begins with.
    enum class Chooser { Source, Output };
    struct Step {
        const char* what;
        Chooser chooser;
        QString answer;  // empty: cancelled
        QString sourceShown, outputShown;
        const char* outputType;
        const char* message;  // the error box, if any
        const char* cropWidth;
    };
    // This text shows what happened to the fields. A cancelled chooser puts back the accepted
    // paths, which are empty at first; an unreadable source leaves "typed" standing; a successful
    // choice writes both fields anew.
    const QString typed = QStringLiteral("typed");
    // Every step starts with "typed" in both path fields, not yet read.
    const Step steps[] = {
        {"source cancelled", Chooser::Source, {}, {}, {}, "", nullptr, "0"},
        {"unreadable source", Chooser::Source, broken, typed, typed, "", "打开文件错误！", "0"},
        {"first source", Chooser::Source, smallClip_, smallClip_, smallOut, "bin", nullptr, "64"},
        {"second source keeps the output", Chooser::Source, other, other, smallOut, "bin", nullptr,
         "80"},
        {"unreadable source keeps everything", Chooser::Source, broken, typed, typed, "bin",
         "打开文件错误！", "80"},
        {"output with an upper-case extension", Chooser::Output, outC, other, outC, "C", nullptr,
         "80"},
        {"output cancelled", Chooser::Output, {}, other, outC, "C", nullptr, "80"},
    };
    for (const Step& step : steps) {
        setQuietly(edit(dlg, "sourcePathEdit"), typed);
        setQuietly(edit(dlg, "outputPathEdit"), typed);
        // Emptied for every step, so that a size of 1 below means one message from this step and
        // not one left over from an earlier one.
        log.shown.clear();
        // The hook stays in the window after this pass, so it captures its own copy of the answer
        // and no reference to the step.
        const QString answer = step.answer;
        if (step.chooser == Chooser::Source) {
            dlg.chooseSourceFile = [answer] { return answer; };
            button(dlg, "sourceOpenButton")->click();
        } else {
            dlg.chooseOutputFile = [answer] { return answer; };
            button(dlg, "outputOpenButton")->click();
        }
        QVERIFY2(edit(dlg, "sourcePathEdit")->text() == step.sourceShown, step.what);
        QVERIFY2(edit(dlg, "outputPathEdit")->text() == step.outputShown, step.what);
        QVERIFY2(dlg.settings().outputType == step.outputType, step.what);
        QVERIFY2(edit(dlg, "cropWidthEdit")->text() == QString::fromUtf8(step.cropWidth),
                 step.what);
        if (step.message) {
            QCOMPARE(log.shown.size(), size_t{1});
            QCOMPARE(log.shown[0].first, QString::fromUtf8(step.message));
            QCOMPARE(log.shown[0].second, QMessageBox::Critical);
        } else {
            QVERIFY2(log.shown.empty(), step.what);
        }
    }
    // The buttons stay usable at the end although some steps failed or were cancelled, because the
    // window still holds the last source and output it accepted.
    QVERIFY(button(dlg, "sourcePreviewButton")->isEnabled());
    QVERIFY(button(dlg, "startButton")->isEnabled());
    QVERIFY(button(dlg, "outputPreviewButton")->isEnabled());
}

void SettingsEditingTest::choosersOfferTheFileTypes() {
    struct Case {
        const char* button;
        QFileDialog::AcceptMode mode;
        QStringList filters;
        const char* suffix;
        const char* initialName;  // nullptr: none
    };
    const Case cases[] = {
        {"sourceOpenButton",
         QFileDialog::AcceptOpen,
         {QStringLiteral("所有支持的视频和图片 (*.mp4 *.mov *.mkv *.webm *.avi *.mpg *.flv *.wmv "
                         "*.gif *.png *.jpg *.bmp *.tif *.webp)"),
          QStringLiteral("视频文件(*.avi)"),
          QStringLiteral("VFW支援的视频文件(*.avi *.mkv *.rmvb *.mpg *.flv *.wmv)"),
          QStringLiteral("图像文件(*.jpg *.bmp *.gif)"), QStringLiteral("所有文件(*.*)")},
         "avi",
         nullptr},
        {"outputOpenButton",
         QFileDialog::AcceptSave,
         {QStringLiteral("二进制文件(*.bin)"), QStringLiteral("C文件(*.c)")},
         "bin",
         "untitle.bin"},
    };
    for (const Case& c : cases) {
        ConvertJob job;
        MainWindow dlg(job);
        MessageLog log;
        log.attach(dlg);
        dlg.show();
        QFileDialog* seen = nullptr;
        QStringList filters;
        QString suffix, chosen;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        // Queued before the click, because the click does not return while the dialog is open. The
        // timer fires in the dialog's own event loop, copies what the checks need and then rejects
        // the dialog, which lets the click return.
        QTimer::singleShot(0, &dlg, [&] {
            seen = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!seen) return;
            filters = seen->nameFilters();
            suffix = seen->defaultSuffix();
            mode = seen->acceptMode();
            chosen = seen->selectedFiles().value(0);
            seen->reject();
        });
        button(dlg, c.button)->click();
        // Only tested for null here and not dereferenced, since the dialog may be gone once the
        // click has returned. A null means that no file dialog was open when the timer fired.
        QVERIFY2(seen, c.button);
        QCOMPARE(filters, c.filters);
        QCOMPARE(suffix, QString::fromUtf8(c.suffix));
        QVERIFY(mode == c.mode);
        // The slash in front makes sure that the proposed name is the whole file name and not just
        // the end of a longer one.
        if (c.initialName) QVERIFY(chosen.endsWith(QLatin1Char('/') + c.initialName));
        // Cancelled: nothing chosen, nothing reported.
        QCOMPARE(edit(dlg, "sourcePathEdit")->text(), QString());
        QCOMPARE(edit(dlg, "outputPathEdit")->text(), QString());
        QVERIFY(log.shown.empty());
    }
}

// The folder name has both Chinese characters and a space. The path is used for probing the
// source, for opening it again, for the run's reading and for the default output beside the clip,
// so each of these has to cope with it.
void SettingsEditingTest::aChineseFolderWorksFromTheWindow() {
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("视频 素材")));
    const QString clip = dir_.filePath(QStringLiteral("视频 素材/片段.avi"));
    QVERIFY(writeClip(clip.toStdString(), 4, 10, 64, 48));
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    useQuickRuns(dlg);
    chooseFiles(dlg, clip);
    QCOMPARE(edit(dlg, "sourcePathEdit")->text(), clip);
    QCOMPARE(edit(dlg, "cropWidthEdit")->text(), QStringLiteral("64"));
    button(dlg, "modifyCheck")->click();  // opens the source again
    QVERIFY(edit(dlg, "cropXEdit")->isEnabled());
    typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("16"));
    typeInto(edit(dlg, "outHeightEdit"), QStringLiteral("8"));
    // Equal to the clip's own rate, so each input frame gives one output frame and the size can be
    // worked out below.
    typeInto(edit(dlg, "outputRateEdit"), QStringLiteral("10"));
    button(dlg, "startButton")->click();
    QVERIFY(waitForRunEnd(dlg));
    QVERIFY(log.shown.empty());
    QFile out(clip + QStringLiteral(".bin"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    // A frame of 16 x 8 pixels at one bit per pixel takes 128 / 8 = 16 bytes, so the file must
    // hold 64 bytes in all.
    QCOMPARE(out.size(), qint64{4 * 16});  // four frames of 16 bytes
}

// Supplies main() with the application object that widgets need. The include after it brings in
// the meta-object code for the class, which is needed here because a Q_OBJECT class is defined in
// a .cpp file, and it has to follow the class definition.
QTEST_MAIN(SettingsEditingTest)
#include "settings_editing_test.moc"
