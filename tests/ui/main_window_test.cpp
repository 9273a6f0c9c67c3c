// The main window without a run: its start state, the data exchange, Start's
// refusals, closing, the About entry and the run's events seen from a worker.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <opencv2/imgcodecs.hpp>
#include <set>
#include <thread>

#include "core/convert_job.h"
#include "tests/ui/ui_test_util.h"
#include "ui/about_dlg.h"
#include "ui/pane.h"
#include "ui/rules_dlg.h"

using namespace uitest;

// Each test builds a fresh job and, apart from the About box's own test, a fresh window, then
// works on the named child widgets and the settings record behind them. writeControls carries the
// record into the fields and readControls carries the fields back, stopping at the first that
// fails. Message boxes are mostly caught by a MessageLog, because a real one would hold the test
// in a modal loop. The last two tests call the window through RunObserver, first from a second
// thread and then directly.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void captionAndSize();
    void controlTextsAndStartStates();
    void startValues();
    void panesAndStartupPicture();
    void tabOrderAndFocus();
    void readStopsAtTheFirstFieldThatDoesNotRead();
    void numberConversions();
    void emptyingAFieldPutsTheOldValueBack();
    void writeRaisesNoChangeHandling();
    void startRefusals();
    void refusalMessageBoxIsTitledWithTheApplicationName();
    void escapeNeverClosesTheIdleWindowClosingDoes();
    void aboutBox();
    void aboutFromF1AndTheContextMenu();
    void inertButtonsDoNothing();
    void returnCommitsAFieldAndNeverStartsARun();
    void runEventsFromAWorkerReachTheWindow();
    void progressBarRangeAndMarquee();
};

void MainWindowTest::captionAndSize() {
    ConvertJob job;
    MainWindow dlg(job);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Glyphex v" GLYPHEX_VERSION " By Tavrin"));
    QCOMPARE(dlg.versionText(), QStringLiteral(GLYPHEX_VERSION));
    // 795 wide, grows and can be maximised, and still fits a 795 x 551 space.
    QCOMPARE(dlg.size().width(), 795);
    QCOMPARE(dlg.size(), dlg.sizeHint());
    QVERIFY(dlg.maximumSize().width() > 2000 && dlg.maximumSize().height() > 2000);
    QVERIFY(dlg.minimumSizeHint().width() <= 795 && dlg.minimumSizeHint().height() <= 551);
    // A QDialog does not ask for these two buttons by itself, so the window has to set the hints.
    QVERIFY(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(!dlg.windowIcon().isNull());
}

void MainWindowTest::controlTextsAndStartStates() {
    ConvertJob job;
    MainWindow dlg(job);
    struct Case {
        const char* name;
        const char* text;
        bool enabled;
    };
    // With no source chosen there is nothing to preview or run, so both preview buttons and the
    // three run buttons start disabled while the other controls listed are open.
    const Case cases[] = {
        {"sourceGroup", "输入文件", true},
        {"sourceOpenButton", "打开", true},
        {"sourcePreviewButton", "预览", false},
        {"modifyCheck", "修改", true},
        {"timeLabel", "时间:", true},
        {"sourceRateLabel", "帧速:", true},
        {"cropLabel", "裁剪:", true},
        {"outputGroup", "输出文件", true},
        {"outputOpenButton", "打开", true},
        {"outputPreviewButton", "预览", false},
        {"appendCheck", "添加", true},
        {"rulesButton", "取模规则:", true},
        {"outputRateLabel", "帧率:", true},
        {"sizeLabel", "尺寸:", true},
        {"invertCheck", "反相", true},
        {"controlGroup", "控制", true},
        {"saveSettingsButton", "保存设置", true},
        {"loadSettingsButton", "载入设置", true},
        {"startButton", "开始", false},
        {"pauseStepButton", "暂停/步进", false},
        {"stopButton", "停止", false},
        {"settingsGroup", "设置", true},
        {"algorithmLabel", "算法:", true},
        {"fourDirectionRadio", "四向误差扩散", true},
        {"standardDiffusionRadio", "标准误差扩散", true},
        {"multiThresholdRadio", "多阀值帧", true},
        {"thresholdRadio", "阀值", true},
        {"grayLabel", "灰阶", true},
        {"thresholdLabel", "阀值", true},
        {"showInputCheck", "输入浏览", true},
        {"inputEveryTenthCheck", "跳帧", true},
        {"autoFitInputCheck", "自动适应", true},
        {"fillInputCheck", "填充", true},
        {"showOutputCheck", "输出浏览", true},
        {"outputEveryTenthCheck", "跳帧", true},
        {"autoFitOutputCheck", "自动适应", true},
        {"fillOutputCheck", "填充", true},
        {"statusLabel", "就绪", true},
    };
    for (const Case& c : cases) {
        QWidget* w = child(dlg, c.name);
        QString text;
        // The text has a different getter for buttons, labels and group boxes. A widget of another
        // kind leaves text empty and fails the comparison, as no expected text is empty.
        if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
        if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
        if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
        QCOMPARE(text, QString::fromUtf8(c.text));
        QVERIFY2(w->isEnabled() == c.enabled, c.name);
    }
    // The rate, time and crop edits wait for "修改"; the rest of the edits are open.
    const std::set<std::string> locked = {"sourceRateEdit", "startTimeEdit", "endTimeEdit",
                                          "cropXEdit",      "cropYEdit",     "cropWidthEdit",
                                          "cropHeightEdit"};
    // Goes over every line edit in the window, not a list of names, so a new edit has to be
    // enabled at the start or be added to the locked set.
    for (QLineEdit* e : dlg.findChildren<QLineEdit*>()) {
        const std::string name = e->objectName().toStdString();
        QVERIFY2(e->isEnabled() == !locked.count(name), name.c_str());
    }
    // A default button would be pressed by Return in a field;
    // returnCommitsAFieldAndNeverStartsARun depends on this as well.
    QVERIFY(!child<QPushButton>(dlg, "startButton")->isDefault());
    QVERIFY(child<QPushButton>(dlg, "rulesButton")->isFlat());
    QVERIFY(edit(dlg, "ruleCodeEdit")->isReadOnly());
    for (const char* name : {"graySlider", "thresholdSlider", "progressBar"}) {
        QVERIFY(child(dlg, name)->isEnabled());
    }
    struct Checked {
        const char* name;
        bool checked;
    };
    const Checked checks[] = {
        {"fourDirectionRadio", true},   {"standardDiffusionRadio", false},
        {"multiThresholdRadio", false}, {"thresholdRadio", false},
        {"showInputCheck", true},       {"showOutputCheck", true},
        {"autoFitInputCheck", true},    {"inputEveryTenthCheck", false},
        {"fillInputCheck", false},      {"autoFitOutputCheck", false},
        {"fillOutputCheck", false},     {"outputEveryTenthCheck", false},
        {"modifyCheck", false},         {"appendCheck", false},
        {"invertCheck", false},
    };
    for (const Checked& c : checks) QVERIFY2(button(dlg, c.name)->isChecked() == c.checked, c.name);
}

void MainWindowTest::startValues() {
    ConvertJob job;
    MainWindow dlg(job);
    struct Case {
        const char* name;
        const char* text;
    };
    // These are the texts as writeControls formats them: the times carry three decimals even at
    // zero, while whole rates and levels show none.
    const Case cases[] = {
        {"sourcePathEdit", ""},
        {"outputPathEdit", ""},
        {"sourceRateEdit", "0"},
        {"outputRateEdit", "30"},
        {"startTimeEdit", "0.000"},
        {"endTimeEdit", "0.000"},
        {"cropXEdit", "0"},
        {"cropYEdit", "0"},
        {"cropWidthEdit", "0"},
        {"cropHeightEdit", "0"},
        {"outWidthEdit", "380"},
        {"outHeightEdit", "240"},
        {"ruleCodeEdit", "MHBH-LURD-L-N"},
        {"grayEdit", "16"},
        {"thresholdEdit", "128"},
    };
    for (const Case& c : cases) QCOMPARE(edit(dlg, c.name)->text(), QString::fromUtf8(c.text));

    const WindowSettings& s = dlg.settings();
    QCOMPARE(s.params.outWidth, 380u);
    QCOMPARE(s.params.outHeight, 240u);
    QCOMPARE(s.params.grayLevel, 16.0);
    QCOMPARE(s.params.threshold, 128.0);
    QCOMPARE(s.grayScale, 10.0);
    QCOMPARE(s.thresholdScale, 10.0);
    QVERIFY(s.algorithm == BinariseAlgorithm::FourDirectionDiffusion);
    QVERIFY(s.inputFit == FitMode::AutoFit);
    QVERIFY(s.outputFit == FitMode::Centre);
    // Both sliders stand at 100 times the number in their edit: a gray level of 16 is position
    // 1600, the top of its range, and a threshold of 128 is 12800. The threshold slider's ends,
    // 100 and 25600, are therefore 1 and 256.
    QCOMPARE(child<QSlider>(dlg, "graySlider")->minimum(), 1);
    QCOMPARE(child<QSlider>(dlg, "graySlider")->maximum(), 1600);
    QCOMPARE(child<QSlider>(dlg, "graySlider")->value(), 1600);
    QCOMPARE(child<QSlider>(dlg, "thresholdSlider")->minimum(), 100);
    QCOMPARE(child<QSlider>(dlg, "thresholdSlider")->maximum(), 25600);
    QCOMPARE(child<QSlider>(dlg, "thresholdSlider")->value(), 12800);
    QVERIFY(child<QSlider>(dlg, "graySlider")->tickPosition() == QSlider::NoTicks);
    QVERIFY(!child<QProgressBar>(dlg, "progressBar")->isTextVisible());
    QVERIFY(!dlg.progressTimerActive());
    // The window touches no job until a run starts.
    QVERIFY(job.observer == nullptr);
    QVERIFY(job.mode == RunMode::Idle);
}

void MainWindowTest::panesAndStartupPicture() {
    ConvertJob job;
    MainWindow dlg(job);
    auto* source = child<PaneFrame>(dlg, "sourcePane");
    auto* result = child<PaneFrame>(dlg, "resultPane");
    // The client area is as large as the startup picture, which is what lets the picture be
    // painted without scaling further down.
    QCOMPARE(source->clientSize(), QSize(380, 240));
    QCOMPARE(result->clientSize(), QSize(380, 240));
    QVERIFY(!source->geometry().intersects(result->geometry()));
    QVERIFY(dlg.rect().contains(source->geometry()) && dlg.rect().contains(result->geometry()));

    QFile file(QStringLiteral(":/glyphex/startup.png"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The inner Mat only wraps the bytes, so the array must live until imdecode returns. The
    // const_cast is there because the Mat constructor takes a non-const pointer; decoding only
    // reads. IMREAD_COLOR gives three channels in BGR order, the type expected of the input pane.
    const cv::Mat picture = cv::imdecode(
        cv::Mat(1, static_cast<int>(bytes.size()), CV_8UC1, const_cast<char*>(bytes.data())),
        cv::IMREAD_COLOR);
    QCOMPARE(picture.cols, 380);
    QCOMPARE(picture.rows, 240);

    PaneImages& panes = dlg.panes();
    // The types are compared before the pixels, since cv::norm throws on matrices of different
    // types.
    QCOMPARE(panes.input.type(), CV_8UC3);
    QCOMPARE(panes.output.type(), CV_8UC1);
    QCOMPARE(cv::norm(panes.input, picture, cv::NORM_INF), 0.0);
    // The result pane holds the default binarisation: only 0 and 255, both present.
    const int dark = static_cast<int>(panes.output.total()) - cv::countNonZero(panes.output);
    const int light = cv::countNonZero(panes.output == 255);
    // A gray pixel would be in neither count: 128, for example, is not zero, so it is not dark,
    // and not 255, so it is not light. The sum reaches the total only if there are no such pixels.
    QCOMPARE(dark + light, static_cast<int>(panes.output.total()));
    QVERIFY(dark > 0 && light > 0);

    // Painted 1:1 at the pane's client origin.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Grabbing the contents rectangle leaves the frame out, so pixel (0, 0) of the image is the
    // first pixel of the client area. The grab is in device pixels and thus matches 380 x 240 at a
    // scale factor of 1.
    const QImage shown = source->grab(source->contentsRect()).toImage();
    QCOMPARE(shown.size(), QSize(380, 240));
    // The first and last points are opposite corners, which would show a shift or a scaling of
    // even one pixel.
    for (const QPoint p : {QPoint(0, 0), QPoint(5, 5), QPoint(200, 100), QPoint(379, 239)}) {
        const cv::Vec3b bgr = picture.at<cv::Vec3b>(p.y(), p.x());
        // OpenCV stores blue first and Qt's qRgb takes red first, so the channels are swapped
        // here.
        QCOMPARE(shown.pixelColor(p).rgb(), qRgb(bgr[2], bgr[1], bgr[0]));
    }
}

void MainWindowTest::tabOrderAndFocus() {
    ConvertJob job;
    MainWindow dlg(job);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // The first tab stop also has the focus when the window opens.
    QCOMPARE(dlg.focusWidget(), child(dlg, "sourceOpenButton"));
    // The tab stops follow the window's resource order.
    const QStringList expected = {"sourceOpenButton",
                                  "outputOpenButton",
                                  "sourcePathEdit",
                                  "sourcePreviewButton",
                                  "outputPathEdit",
                                  "outputPreviewButton",
                                  "sourceRateEdit",
                                  "modifyCheck",
                                  "cropXEdit",
                                  "cropYEdit",
                                  "cropWidthEdit",
                                  "cropHeightEdit",
                                  "startTimeEdit",
                                  "endTimeEdit",
                                  "outputRateEdit",
                                  "appendCheck",
                                  "saveSettingsButton",
                                  "loadSettingsButton",
                                  "startButton",
                                  "pauseStepButton",
                                  "stopButton",
                                  "outWidthEdit",
                                  "outHeightEdit",
                                  "ruleCodeEdit",
                                  "rulesButton",
                                  "fourDirectionRadio",
                                  "standardDiffusionRadio",
                                  "multiThresholdRadio",
                                  "thresholdRadio",
                                  "graySlider",
                                  "thresholdSlider",
                                  "grayEdit",
                                  "thresholdEdit",
                                  "showInputCheck",
                                  "showOutputCheck",
                                  "inputEveryTenthCheck",
                                  "outputEveryTenthCheck",
                                  "autoFitInputCheck",
                                  "fillInputCheck",
                                  "autoFitOutputCheck",
                                  "fillOutputCheck",
                                  "invertCheck",
                                  "stillFrameSlider"};
    QStringList chain;
    QWidget* w = child(dlg, "sourceOpenButton");
    // Qt's focus chain is a ring through all the widgets of the window. The test comes at the
    // bottom of the loop because the walk starts on the very widget that ends it.
    do {
        // Tests the tab bit, so labels and frames are left out and strong focus counts. Whether a
        // widget is enabled is not asked, which is why the disabled preview and run buttons are in
        // the expected list. A tab stop without an object name would show up as an empty entry.
        if (w->focusPolicy() & Qt::TabFocus) chain << w->objectName();
        w = w->nextInFocusChain();
    } while (w != child(dlg, "sourceOpenButton"));
    QCOMPARE(chain, expected);
}

void MainWindowTest::readStopsAtTheFirstFieldThatDoesNotRead() {
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    // From here on the window's messages land in log.shown as pairs of text and icon, and no modal
    // box opens.
    log.attach(dlg);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));

    // Fields are read in order: source path ... output rate, width, height ...
    setQuietly(edit(dlg, "sourcePathEdit"), QStringLiteral("new.avi"));
    setQuietly(edit(dlg, "outputPathEdit"), QStringLiteral("out.bin"));
    setQuietly(edit(dlg, "outputRateEdit"), QStringLiteral("25fps"));
    setQuietly(edit(dlg, "outWidthEdit"), QStringLiteral("100"));
    button(dlg, "invertCheck")->setChecked(true);
    // Drops what the setup may have raised, so that the count below belongs to this one read.
    log.shown.clear();

    QVERIFY(!dlg.readControls());
    QCOMPARE(log.shown.size(), size_t{1});
    QCOMPARE(log.shown[0].first, QStringLiteral("请输入一个数字。"));
    QCOMPARE(log.shown[0].second, QMessageBox::Warning);
    const WindowSettings& s = dlg.settings();
    // Fields ahead of the failing one are already stored and those after it are not: both paths
    // are new, but the width is still 380 although its field says 100.
    QCOMPARE(s.sourcePath, std::string("new.avi"));
    QCOMPARE(s.outputPath, std::string("out.bin"));
    QCOMPARE(s.outputRate, 30.0);
    QCOMPARE(s.params.outWidth, 380u);
    QVERIFY(!s.params.invert);
    QLineEdit* failing = edit(dlg, "outputRateEdit");
    // The failing field gets the focus with its text selected, so typing replaces it at once.
    // Unlike a field emptied by typing, it keeps the bad text.
    QCOMPARE(dlg.focusWidget(), failing);
    QCOMPARE(failing->selectedText(), QStringLiteral("25fps"));

    // An unsigned field that does not read, and everything fine again.
    setQuietly(edit(dlg, "outputRateEdit"), QStringLiteral(" 12.5 "));
    setQuietly(edit(dlg, "outHeightEdit"), QString());
    log.shown.clear();
    QVERIFY(!dlg.readControls());
    QCOMPARE(log.shown.at(0).first, QStringLiteral("请输入一个正整数。"));
    // s refers to the live record, so it shows this second read. The rate and the width were taken
    // this time because both come before the empty height.
    QCOMPARE(s.outputRate, 12.5);
    QCOMPARE(s.params.outWidth, 100u);
    QCOMPARE(s.params.outHeight, 240u);
    QCOMPARE(dlg.focusWidget(), edit(dlg, "outHeightEdit"));

    setQuietly(edit(dlg, "outHeightEdit"), QStringLiteral("64"));
    log.shown.clear();
    QVERIFY(dlg.readControls());
    QVERIFY(log.shown.empty());
    QCOMPARE(s.params.outHeight, 64u);
    QVERIFY(s.params.invert);
}

void MainWindowTest::numberConversions() {
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    struct Case {
        const char* field;
        const char* text;
        bool reads;
        double value;
    };
    // Blanks around a number are allowed, other trailing text is not. A zero counts as read only
    // if the text starts with "0", so ".0" and "-0" are refused just like "abc". A rate may be
    // negative; the unsigned fields refuse a sign or a fraction and end at 4294967295, the largest
    // 32-bit value.
    const Case cases[] = {
        {"sourceRateEdit", "25", true, 25},
        {"sourceRateEdit", " 29.97\t", true, 29.97},
        {"sourceRateEdit", "0", true, 0},
        {"sourceRateEdit", "1e1", true, 10},
        {"sourceRateEdit", "", false, 0},
        {"sourceRateEdit", "25fps", false, 0},
        {"sourceRateEdit", "abc", false, 0},
        {"sourceRateEdit", ".0", false, 0},  // gives 0 without a leading "0"
        {"sourceRateEdit", "-0", false, 0},
        {"sourceRateEdit", "-2.5", true, -2.5},
        {"cropXEdit", "42", true, 42},
        {"cropXEdit", " 7 ", true, 7},
        {"cropXEdit", "-1", false, 0},
        {"cropXEdit", "4294967295", true, 4294967295.0},
        {"cropXEdit", "4294967296", false, 0},
        {"cropXEdit", "1.5", false, 0},
    };
    for (const Case& c : cases) {
        // 99 is not the value of any case, so finding it afterwards proves that a refused read
        // left the record alone. writeControls then puts valid text in all the fields, and only
        // the field under test can fail.
        dlg.settings().sourceRate = 99;
        dlg.settings().cropX = 99;
        dlg.writeControls();
        setQuietly(edit(dlg, c.field), QString::fromUtf8(c.text));
        log.shown.clear();
        const bool read = dlg.readControls();
        QVERIFY2(read == c.reads, c.text);
        // Both fields are compared as doubles, which hold every 32-bit unsigned value exactly, the
        // largest one included.
        const double got = std::string(c.field) == "cropXEdit" ? double(dlg.settings().cropX)
                                                               : dlg.settings().sourceRate;
        QCOMPARE(got, c.reads ? c.value : 99.0);
        if (!read) {
            // The message depends on the kind of field: one asks for a number, the other for a
            // positive whole number.
            QCOMPARE(log.shown.at(0).first, std::string(c.field) == "cropXEdit"
                                                ? QStringLiteral("请输入一个正整数。")
                                                : QStringLiteral("请输入一个数字。"));
        }
    }
    // Doubles are written with 15 significant digits; the source rate, which
    // a probe measures, with three decimals (window_layout_test).
    dlg.settings().sourceRate = 29.97002997002997;
    dlg.settings().outputRate = 1.0 / 3;
    dlg.writeControls();
    // Three decimals would give 29.970; the trailing zero is dropped.
    QCOMPARE(edit(dlg, "sourceRateEdit")->text(), QStringLiteral("29.97"));
    QCOMPARE(edit(dlg, "outputRateEdit")->text(), QStringLiteral("0.333333333333333"));
}

void MainWindowTest::emptyingAFieldPutsTheOldValueBack() {
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    struct Case {
        const char* field;
        const char* message;
        const char* kept;
    };
    const Case cases[] = {
        {"outputRateEdit", "请输入一个数字。", "30"},
        {"outWidthEdit", "请输入一个正整数。", "380"},
        {"outHeightEdit", "请输入一个正整数。", "240"},
    };
    // Here the text is typed, so the field's change handling runs. It complains exactly once and
    // then restores the field from the record, where a plain readControls would leave the text as
    // it was.
    for (const Case& c : cases) {
        log.shown.clear();
        typeInto(edit(dlg, c.field), QString());
        QCOMPARE(log.shown.size(), size_t{1});
        QCOMPARE(log.shown[0].first, QString::fromUtf8(c.message));
        QCOMPARE(edit(dlg, c.field)->text(), QString::fromUtf8(c.kept));
    }
    // Typing over the rate changes it.
    typeInto(edit(dlg, "outputRateEdit"), QStringLiteral("12"));
    QCOMPARE(dlg.settings().outputRate, 12.0);
}

void MainWindowTest::writeRaisesNoChangeHandling() {
    ConvertJob job;
    MainWindow dlg(job);
    // The width field's change handling would hold it to 1920; a write must not
    // run it.
    dlg.settings().params.outWidth = 5000;
    dlg.writeControls();
    QCOMPARE(edit(dlg, "outWidthEdit")->text(), QStringLiteral("5000"));
    // If the write had set off the field's change handling, the record would have been cut to 1920
    // as well.
    QCOMPARE(dlg.settings().params.outWidth, 5000u);
    // Typed, it does.
    typeInto(edit(dlg, "outWidthEdit"), QStringLiteral("5000"));
    QCOMPARE(edit(dlg, "outWidthEdit")->text(), QStringLiteral("1920"));
}

void MainWindowTest::startRefusals() {
    QTemporaryDir dir;
    // The case table keeps the pointer from clip.c_str(), so this string has to outlive the table
    // and must not be changed.
    const std::string clip = dir.filePath(QStringLiteral("clip.avi")).toStdString();
    QVERIFY(writeClip(clip, 3, 10));
    struct Case {
        const char* source;
        const char* output;
        bool modify;
        const char* message;
        QMessageBox::Icon icon;
        bool previewEnabledAfter;
    };
    // The order of Start's checks shows in the rows: a source must be named, then it must open,
    // and only then is the output looked at. The second row has an output and no source and still
    // gets the source message. Only the last row, with a real clip, gets as far as the output.
    const Case cases[] = {
        {"", "", false, "请选择源视频文件！", QMessageBox::Warning, false},
        {"", "out.bin", true, "请选择源视频文件！", QMessageBox::Warning, false},
        {"missing.avi", "out.bin", false, "源视频文件错误！", QMessageBox::Critical, false},
        {clip.c_str(), "", true, "请选择目标文件！", QMessageBox::Warning, true},
    };
    for (const Case& c : cases) {
        ConvertJob job;
        MainWindow dlg(job);
        MessageLog log;
        log.attach(dlg);
        dlg.settings().sourcePath = c.source;
        dlg.settings().outputPath = c.output;
        dlg.settings().cropEnabled = c.modify;
        // Puts the record into the fields, so both agree when Start runs.
        dlg.writeControls();
        // Disabled by default, so it is switched on first; otherwise nothing would show whether
        // the refusal switched it off.
        button(dlg, "outputPreviewButton")->setEnabled(true);
        // Called directly, because the Start button is disabled in a new window and a click on it
        // would do nothing.
        dlg.onStart();
        QCOMPARE(log.shown.size(), size_t{1});
        QCOMPARE(log.shown[0].first, QString::fromUtf8(c.message));
        QCOMPARE(log.shown[0].second, c.icon);
        QVERIFY(!dlg.runActive());
        QVERIFY(!dlg.progressTimerActive());
        QVERIFY(job.mode == RunMode::Idle);
        QVERIFY(job.observer == nullptr);  // no fill happened
        QCOMPARE(button(dlg, "sourcePreviewButton")->isEnabled(), c.previewEnabledAfter);
        // A refused Start must not leave the window locked as if a run were going: these controls
        // stay open whichever check refused.
        for (const char* name :
             {"sourcePathEdit", "sourceOpenButton", "modifyCheck", "outputPathEdit",
              "outputOpenButton", "rulesButton", "ruleCodeEdit", "appendCheck", "outputRateEdit",
              "outWidthEdit", "outHeightEdit", "invertCheck"}) {
            QVERIFY2(child(dlg, name)->isEnabled(), name);
        }
        // These seven follow the modify box, not the refusal: open in the rows that set it, locked
        // in the others.
        for (const char* name : {"sourceRateEdit", "startTimeEdit", "endTimeEdit", "cropXEdit",
                                 "cropYEdit", "cropWidthEdit", "cropHeightEdit"}) {
            QVERIFY2(child(dlg, name)->isEnabled() == c.modify, name);
        }
        // Only the refusal that got past the source check disables the output "预览".
        QCOMPARE(button(dlg, "outputPreviewButton")->isEnabled(), !c.previewEnabledAfter);
    }
}

void MainWindowTest::refusalMessageBoxIsTitledWithTheApplicationName() {
    // The name belongs to the whole process, so it stays set for the tests that run after this
    // one.
    QCoreApplication::setApplicationName(QStringLiteral("glyphex"));
    ConvertJob job;
    MainWindow dlg(job);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The timer has to be set before onStart, which does not return while the message box is open.
    // It fires inside the box's own event loop, reads the box and accepts it, and that lets
    // onStart return. The locals captured by reference are still alive then.
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Without a box the strings stay empty and the comparisons below fail.
        if (!box) return;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
    });
    dlg.onStart();
    QCOMPARE(title, QStringLiteral("glyphex"));
    QCOMPARE(text, QStringLiteral("请选择源视频文件！"));
    QCOMPARE(icon, QMessageBox::Warning);
}

void MainWindowTest::escapeNeverClosesTheIdleWindowClosingDoes() {
    // Escape is pressed where a user presses it: in a field, on a button, on
    // the window itself; none of them ends the program.
    for (const char* focus : {"", "outputPathEdit", "startButton"}) {
        ConvertJob job;
        MainWindow dlg(job);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QWidget* target = &dlg;
        // An empty name stands for the window itself, which gets the keys without a child being
        // focused.
        if (*focus) {
            target = dlg.findChild<QWidget*>(QString::fromLatin1(focus));
            target->setFocus();
        }
        // A QDialog closes on Escape unless it handles the key itself. The key is sent twice, so
        // that a window that only swallows the first press fails too.
        QTest::keyClick(target, Qt::Key_Escape);
        QTest::keyClick(target, Qt::Key_Escape);
        QVERIFY2(dlg.isVisible(), focus);
    }
    ConvertJob job;
    MainWindow dlg(job);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // Closing is the way out of an idle window: it hides at once, without a question that the test
    // would have to answer.
    dlg.close();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void MainWindowTest::aboutBox() {
    // The version is passed in and is not the program's own, so the label check shows that the box
    // uses its argument.
    CAboutDlg about(QStringLiteral("0.3.5.111025 Alpha"));
    QCOMPARE(about.windowTitle(), QStringLiteral("关于 Glyphex"));
    auto* label = child<QLabel>(about, "versionLabel");
    QCOMPARE(label->text(), QStringLiteral("Glyphex 0.3.5.111025 Alpha"));
    // Plain text keeps Qt from reading markup in the version string.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    auto* ok = child<QPushButton>(about, "okButton");
    QCOMPARE(ok->text(), QStringLiteral("确定"));
    QVERIFY(ok->isDefault());
    QVERIFY(!child<QLabel>(about, "iconLabel")->pixmap().isNull());
    about.show();
    QVERIFY(QTest::qWaitForWindowActive(&about));
    // The key goes to the dialog, not to the button. QDialog then presses its default button, so
    // this works only while OK is the default.
    QTest::keyClick(&about, Qt::Key_Return);
    QVERIFY(!about.isVisible());
    QCOMPARE(about.result(), int(QDialog::Accepted));
}

void MainWindowTest::aboutFromF1AndTheContextMenu() {
    ConvertJob job;
    MainWindow dlg(job);
    QCOMPARE(dlg.aboutAction()->text(), QStringLiteral("关于 Glyphex(&A)..."));
    QCOMPARE(dlg.aboutAction()->shortcut(), QKeySequence(Qt::Key_F1));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QString shown;
    // F1 opens the box modally, so keyClick returns only after it is closed. The timer does that
    // from inside the box's event loop, having noted the version first.
    QTimer::singleShot(50, [&] {
        auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        if (!about) return;
        shown = child<QLabel>(*about, "versionLabel")->text();
        about->accept();
    });
    QTest::keyClick(&dlg, Qt::Key_F1);
    QCOMPARE(shown, QStringLiteral("Glyphex " GLYPHEX_VERSION));

    // The context menu of the window offers the same entry.
    QString offered;
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        // The About entry is expected to be the first in the menu.
        offered = menu->actions().value(0)->text();
        // Closing the menu ends its event loop, so that sendEvent can return.
        menu->close();
    });
    // The event is built by hand, with the same point in window and in screen coordinates.
    // sendEvent handles it at once and does not take ownership, so it can live on the stack.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(600, 20),
                            dlg.mapToGlobal(QPoint(600, 20)));
    QApplication::sendEvent(&dlg, &event);
    QCOMPARE(offered, QStringLiteral("关于 Glyphex(&A)..."));
}

void MainWindowTest::inertButtonsDoNothing() {
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    // A cancelled settings chooser leaves the window as it was.
    dlg.chooseSettingsToSave = [] { return QString(); };
    // An empty name is what a chooser returns when the user cancels.
    dlg.chooseSettingsToLoad = [] { return QString(); };
    for (const char* name : {"saveSettingsButton", "loadSettingsButton", "outputPreviewButton"}) {
        // A click on a disabled button does nothing, and the output preview starts disabled, so
        // each button is enabled first to make the click count.
        button(dlg, name)->setEnabled(true);
        button(dlg, name)->click();
    }
    QVERIFY(log.shown.empty());
    QVERIFY(!dlg.runActive());
    QVERIFY(job.mode == RunMode::Idle);
}

// Return commits a field and never starts a run (which would overwrite the
// output); Ctrl+Return is Start's shortcut; Return in the source field opens
// the typed file.
void MainWindowTest::returnCommitsAFieldAndNeverStartsARun() {
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // Any button a Return pressed would open one of these instead of a modal dialog.
    QStringList opened;
    const auto chooser = [&opened](const char* which) {
        return [&opened, which] {
            opened << QString::fromLatin1(which);
            return QString();
        };
    };
    dlg.chooseSourceFile = chooser("source chooser");
    dlg.chooseOutputFile = chooser("output chooser");
    dlg.chooseSettingsToSave = chooser("settings saver");
    dlg.chooseSettingsToLoad = chooser("settings loader");
    dlg.openRules = [&opened](CRulesDlg&) {
        opened << QStringLiteral("rules");
        return 0;
    };
    // Start must be enabled, or a Return that wrongly reached it would go unnoticed.
    button(dlg, "startButton")->setEnabled(true);
    for (QLineEdit* field : dlg.findChildren<QLineEdit*>()) {
        // Locked edits cannot take the key. The source path is left out because Return does
        // something there: it opens the file, which is checked at the end.
        if (!field->isEnabled() || field->objectName() == QLatin1String("sourcePathEdit")) continue;
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY2(log.shown.empty(), qPrintable(field->objectName()));
        // Names the field and what it opened, so a failure shows which button took the key.
        QVERIFY2(opened.isEmpty(),
                 qPrintable(field->objectName() + QLatin1Char(' ') + opened.join(',')));
        QVERIFY(!dlg.runActive());
    }
    // The shortcut follows the button's state: nothing happens while Start is disabled, and
    // exactly one message comes when it is enabled.
    for (const bool enabled : {false, true}) {
        log.shown.clear();
        button(dlg, "startButton")->setEnabled(enabled);
        edit(dlg, "outputRateEdit")->setFocus();
        QTest::keyClick(edit(dlg, "outputRateEdit"), Qt::Key_Return, Qt::ControlModifier);
        // Start, with no source chosen, answers with its first refusal.
        QCOMPARE(log.shown.size(), size_t{enabled ? 1u : 0u});
        if (enabled) QCOMPARE(log.shown[0].first, QStringLiteral("请选择源视频文件！"));
        QVERIFY(dlg.isVisible());
    }

    QTemporaryDir work;
    const QString clip = work.filePath(QStringLiteral("typed.avi"));
    QVERIFY(writeClip(clip.toStdString(), 6, 10));
    log.shown.clear();
    typeInto(edit(dlg, "sourcePathEdit"), clip);
    QTest::keyClick(edit(dlg, "sourcePathEdit"), Qt::Key_Return);
    QVERIFY(log.shown.empty());
    QCOMPARE(dlg.settings().sourcePath, clip.toStdString());
    // The path alone could come from the field's text; the width of 160 has to come from the clip,
    // so the file was really opened.
    QCOMPARE(dlg.settings().sourceWidth, 160u);
    QVERIFY(!dlg.runActive());
}

void MainWindowTest::runEventsFromAWorkerReachTheWindow() {
    ConvertJob job;
    MainWindow dlg(job);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The events go through the RunObserver interface, as they would from a caller that knows
    // nothing of the window.
    RunObserver& observer = dlg;
    auto* start = button(dlg, "startButton");
    auto* stop = button(dlg, "stopButton");
    auto* pause = button(dlg, "pauseStepButton");
    auto* preview = button(dlg, "sourcePreviewButton");
    // Both threads take turns on this number. The worker sets it to n and waits; the GUI thread
    // sees n, checks the window and sets it to 0, which lets the worker go on.
    std::atomic<int> step{0};
    std::atomic<bool> stopSeenAfterRunEnded{false};
    // Each event from the worker, then the window's state checked on the GUI
    // thread before the next.
    std::thread worker([&] {
        auto next = [&](int n) {
            step = n;
            while (step == n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        observer.runStarted({RunMode::ConvertNew, true, 0, 250});
        next(1);
        observer.runPaused();
        next(2);
        observer.runStepped();
        next(3);
        // Two events with no check between them: they must be handled in the order sent, or the
        // window would end up paused and Start would be enabled at step 4.
        observer.runPaused();
        observer.runContinued();
        next(4);
        observer.frameHandled(RunProgress{}, true);
        observer.runEnded();
        // The window took the end on the GUI thread before runEnded returned.
        stopSeenAfterRunEnded = job.stop.load();
        // No wait follows, since this is the worker's last act and the GUI thread can join it.
        step = 5;
    });
    // The wait has to keep processing events, because the worker's calls are handled on this
    // thread and runEnded does not return before that. Sleeping here instead would leave both
    // threads waiting for each other. The extra processEvents takes what is still queued when the
    // number arrives.
    auto at = [&](int n) {
        QTRY_COMPARE_WITH_TIMEOUT(step.load(), n, 5000);
        QCoreApplication::processEvents();
    };
    at(1);
    QVERIFY(!preview->isEnabled());
    QVERIFY(!start->isEnabled());
    // During a run Start reads "continue" and is disabled; it becomes usable only while the run is
    // paused.
    QCOMPARE(start->text(), QStringLiteral("继续"));
    QVERIFY(stop->isEnabled());
    QVERIFY(pause->isEnabled());
    step = 0;
    at(2);
    QVERIFY(start->isEnabled());  // a paused run continues from Start
    step = 0;
    at(3);
    // After a step the run counts as going again, so Start is disabled until the next pause.
    QVERIFY(!start->isEnabled());
    step = 0;
    at(4);
    QVERIFY(!start->isEnabled());
    step = 0;
    at(5);
    // Joined only after step 5, when runEnded has returned. An earlier join would block this
    // thread while the worker still needs it.
    worker.join();
    QVERIFY(stopSeenAfterRunEnded.load());
    // The end of the run restores the text and the button states. Start stays enabled, unlike in a
    // new window.
    QCOMPARE(start->text(), QStringLiteral("开始"));
    QVERIFY(start->isEnabled());
    QVERIFY(!stop->isEnabled());
    QVERIFY(!pause->isEnabled());
}

void MainWindowTest::progressBarRangeAndMarquee() {
    ConvertJob job;
    MainWindow dlg(job);
    auto* bar = child<QProgressBar>(dlg, "progressBar");
    RunObserver& observer = dlg;
    // Called on the GUI thread, the window acts at once. The bar's range
    // holds two 16-bit ends; longer ranges keep their low bits.
    observer.runStarted({RunMode::ConvertNew, true, 0x12345, 0x23456});
    // Only the low 16 bits of each end remain: 0x12345 becomes 0x2345 and 0x23456 becomes 0x3456.
    // The bar starts at the low end.
    QCOMPARE(bar->minimum(), 0x2345);
    QCOMPARE(bar->maximum(), 0x3456);
    QCOMPARE(bar->value(), 0x2345);
    // A run's pause leaves a known range as it is.
    observer.runPaused();
    QCOMPARE(bar->maximum(), 0x3456);

    // A source that does not count its frames: a marquee, which runs while
    // the conversion does and stands still while it is paused.
    observer.runStarted({RunMode::ConvertNew, false, 0, 250});
    // The end of 250 is ignored here: with the second field false the range is 0 to 0, which makes
    // a QProgressBar show a moving marquee.
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 0);  // Qt's marquee
    observer.runPaused();
    // Any real range stops the marquee, and a value at the minimum makes the bar look empty.
    QVERIFY(bar->maximum() > bar->minimum());
    QCOMPARE(bar->value(), bar->minimum());
    observer.runStepped();
    // A step in a conversion sets the range back to 0 to 0, so the marquee moves again.
    QCOMPARE(bar->maximum(), 0);
    // A preview's marquee stays still after a step.
    observer.runStarted({RunMode::Preview, false, 0, 250});
    observer.runPaused();
    observer.runStepped();
    // The same two events as above, but the mode is Preview, so the range stays a real one after
    // the step.
    QVERIFY(bar->maximum() > bar->minimum());

    // Stop puts the bar at the range's end, an open end included.
    observer.runStarted({RunMode::ConvertNew, true, 0x12345, 0x23456});
    // All bits set is the open end. Its low 16 bits would be 0xFFFF, so the 0x3456 expected below
    // shows that the bar goes to its own maximum and does not take the job's end.
    job.endOut = 0xFFFFFFFFu;
    dlg.onStop();
    QCOMPARE(bar->value(), 0x3456);
}

// Provides main() with a QApplication, which the widgets need, and runs the slots in order. The
// moc output for the class above is included after it because the class has no header.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
