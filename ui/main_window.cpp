// The main window's controls, its start, the panes, the About entry, closing,

#include "ui/dialog_units.h"
// and the RunObserver through which a run reaches the window.
#include "ui/main_window.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <chrono>
#include <QSlider>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>
#include <opencv2/imgcodecs.hpp>

#include "core/algorithms.h"
#include "core/fill_job.h"
#include "core/pipeline.h"
#include "core/run_reporting.h"
#include "core/settings_levels.h"
#include "core/still_frame.h"
#include "types/output_fit.h"
#include "ui/about_dlg.h"
#include "ui/data_exchange.h"
#include "ui/looks_dlg.h"
#include "ui/panel_dlg.h"
#include "ui/panel_texts.h"
#include "ui/picture.h"
#include "ui/problem_texts.h"
#include "ui/rules_dlg.h"
#include "ui/status_line.h"
#include "ui/ui_texts.h"

namespace {

// The window is laid out in dialog units at about 1.75 pixels each, which
// makes each pane's client area 380 x 240: the start-up picture's size and the
// default output size.
constexpr int kPaneClientWidth = 380, kPaneClientHeight = 240;
// A pane's outer size is its client size plus this on both sides: 380 x 240 inside makes 384 x 244
// outside.
constexpr int kPaneFrame = 2;  // the etched frame, on each side
// The smallest the panes shrink to when the window is made smaller.
constexpr int kPaneMinimumWidth = 160, kPaneMinimumHeight = 100;
// Where the panes begin, in dialog units, and the gap above them in pixels.
constexpr int kPanesTop = 171;
// The controls area ends this many pixels above px(kPanesTop), and the pane grid's top margin puts
// the same amount back, so the panes still begin at px(kPanesTop). Both uses must change together.
constexpr int kPanesGap = 7;

// Selects the widget that createControls() builds for a row. Later code casts the result of
// control() by id with static_cast, so changing a row's kind means checking every cast of that id.
enum class Kind {
    Group,
    Edit,
    DigitsEdit,
    ReadOnlyEdit,
    Button,
    DefaultButton,
    FlatButton,
    Check,
    Label,
    Radio,
    Slider,
    Progress,
    SourcePane,
    ResultPane,
};

// One row of the window's table. A non-zero id, cast to DlgItem, becomes the key under which
// control() finds the widget. A row whose y is at or below kPanesTop goes into the pane area,
// where the grid places it and its x, w and h are not applied. A radio's text is taken from the
// algorithm table instead of from here.
struct ControlEntry {
    int id;  // 0 for the one label without an id
    Kind kind;
    const char* text;
    int x, y, w, h;  // dialog units
    const char* name;
    bool startEnabled;
};

// In the order of the window's tab stops, which is also its creation order.
constexpr ControlEntry kControls[] = {
    {1001, Kind::Button, QT_TRANSLATE_NOOP("Glyphex", "打开"), 200, 18, 38, 14, "sourceOpenButton",
     true},
    {1010, Kind::Button, QT_TRANSLATE_NOOP("Glyphex", "打开"), 200, 67, 38, 14, "outputOpenButton",
     true},
    {1000, Kind::Edit, "", 13, 18, 181, 14, "sourcePathEdit", true},
    {1004, Kind::Progress, "", 7, 150, 440, 13, "progressBar", true},
    {1005, Kind::Label, QT_TRANSLATE_NOOP("Glyphex", "就绪"), 7, 140, 440, 9, "statusLabel", true},
    {1006, Kind::Group, QT_TRANSLATE_NOOP("Glyphex", "输入文件"), 7, 7, 283, 46, "sourceGroup",
     true},
    {1008, Kind::Button, QT_TRANSLATE_NOOP("Glyphex", "预览"), 244, 18, 38, 14,
     "sourcePreviewButton", false},
    {1009, Kind::Edit, "", 13, 67, 181, 14, "outputPathEdit", true},
    {1007, Kind::Group, QT_TRANSLATE_NOOP("Glyphex", "输出文件"), 7, 55, 283, 48, "outputGroup",
     true},
    {1011, Kind::Button, QT_TRANSLATE_NOOP("Glyphex", "预览"), 244, 67, 38, 14,
     "outputPreviewButton", false},
    {1012, Kind::Group, QT_TRANSLATE_NOOP("Glyphex", "设置"), 296, 7, 150, 130, "settingsGroup",
     true},
    {1047, Kind::Group, QT_TRANSLATE_NOOP("Glyphex", "控制"), 7, 105, 283, 32, "controlGroup",
     true},
    {1022, Kind::Edit, "", 141, 35, 37, 14, "sourceRateEdit", false},
    {1024, Kind::Label, QT_TRANSLATE_NOOP("Glyphex", "帧速:"), 124, 37, 16, 8, "sourceRateLabel",
     true},
    {1021, Kind::Check, QT_TRANSLATE_NOOP("Glyphex", "修改"), 13, 37, 27, 8, "modifyCheck", true},
    {1023, Kind::Edit, "", 198, 35, 20, 14, "cropXEdit", false},
    {1025, Kind::DigitsEdit, "", 219, 35, 20, 14, "cropYEdit", false},
    {1026, Kind::DigitsEdit, "", 240, 35, 20, 14, "cropWidthEdit", false},
    {1027, Kind::DigitsEdit, "", 261, 35, 20, 14, "cropHeightEdit", false},
    {1030, Kind::Label, QT_TRANSLATE_NOOP("Glyphex", "裁剪:"), 181, 37, 16, 8, "cropLabel", true},
    {1028, Kind::Edit, "", 59, 35, 31, 14, "startTimeEdit", false},
    {1029, Kind::Edit, "", 91, 35, 31, 14, "endTimeEdit", false},
    {1048, Kind::Label, QT_TRANSLATE_NOOP("Glyphex", "时间:"), 41, 37, 17, 8, "timeLabel", true},
    {1031, Kind::Edit, "", 159, 84, 29, 14, "outputRateEdit", true},
    {1032, Kind::Label, QT_TRANSLATE_NOOP("Glyphex", "帧率:"), 141, 87, 17, 8, "outputRateLabel",
     true},
    {1033, Kind::Check, QT_TRANSLATE_NOOP("Glyphex", "添加"), 13, 87, 28, 8, "appendCheck", true},
    {1034, Kind::Button, QT_TRANSLATE_NOOP("Glyphex", "保存设置"), 14, 116, 49, 14,
     "saveSettingsButton", true},
    {1035, Kind::Button, QT_TRANSLATE_NOOP("Glyphex", "载入设置"), 68, 116, 49, 14,
     "loadSettingsButton", true},
    // Not the default button: Return in a field commits the field and never
    // starts a run that would overwrite the output (Ctrl+Return does).
    {1036, Kind::Button, QT_TRANSLATE_NOOP("Glyphex", "开始"), 123, 116, 49, 14, "startButton",
     false},
    {1037, Kind::Button, QT_TRANSLATE_NOOP("Glyphex", "暂停/步进"), 177, 116, 49, 14,
     "pauseStepButton", false},
    {1038, Kind::Button, QT_TRANSLATE_NOOP("Glyphex", "停止"), 232, 116, 49, 14, "stopButton",
     false},
    {1041, Kind::DigitsEdit, "", 210, 84, 21, 14, "outWidthEdit", true},
    {1042, Kind::DigitsEdit, "", 232, 84, 21, 14, "outHeightEdit", true},
    {1045, Kind::Label, QT_TRANSLATE_NOOP("Glyphex", "尺寸:"), 192, 86, 17, 8, "sizeLabel", true},
    {1046, Kind::ReadOnlyEdit, "", 82, 84, 54, 14, "ruleCodeEdit", true},
    {1049, Kind::FlatButton, QT_TRANSLATE_NOOP("Glyphex", "取模规则:"), 43, 84, 37, 14,
     "rulesButton", true},
    {0, Kind::Label, QT_TRANSLATE_NOOP("Glyphex", "算法:"), 302, 19, 17, 19, "algorithmLabel",
     true},
    // The radios' labels are their algorithms' (imaging/binarise.cpp).
    {1200, Kind::Radio, "", 325, 18, 53, 10, "fourDirectionRadio", true},
    {1201, Kind::Radio, "", 388, 19, 52, 10, "standardDiffusionRadio", true},
    {1202, Kind::Radio, "", 325, 36, 39, 10, "multiThresholdRadio", true},
    {1203, Kind::Radio, "", 388, 36, 25, 10, "thresholdRadio", true},
    {1054, Kind::Slider, "", 319, 67, 90, 15, "graySlider", true},
    {1055, Kind::Slider, "", 319, 84, 90, 15, "thresholdSlider", true},
    {1056, Kind::Label, QT_TRANSLATE_NOOP("Glyphex", "灰阶"), 302, 71, 17, 8, "grayLabel", true},
    {1057, Kind::Label, QT_TRANSLATE_NOOP("Glyphex", "阀值"), 302, 87, 17, 8, "thresholdLabel",
     true},
    {1058, Kind::Edit, "", 411, 68, 30, 14, "grayEdit", true},
    {1059, Kind::Edit, "", 411, 85, 30, 14, "thresholdEdit", true},
    {1060, Kind::Check, QT_TRANSLATE_NOOP("Glyphex", "输入浏览"), 303, 103, 39, 10,
     "showInputCheck", true},
    {1061, Kind::Check, QT_TRANSLATE_NOOP("Glyphex", "输出浏览"), 303, 119, 39, 10,
     "showOutputCheck", true},
    {1062, Kind::Check, QT_TRANSLATE_NOOP("Glyphex", "跳帧"), 343, 103, 25, 10,
     "inputEveryTenthCheck", true},
    {1063, Kind::Check, QT_TRANSLATE_NOOP("Glyphex", "跳帧"), 343, 119, 26, 10,
     "outputEveryTenthCheck", true},
    {1076, Kind::Check, QT_TRANSLATE_NOOP("Glyphex", "自动适应"), 374, 103, 38, 10,
     "autoFitInputCheck", true},
    {1077, Kind::Check, QT_TRANSLATE_NOOP("Glyphex", "填充"), 416, 103, 25, 10, "fillInputCheck",
     true},
    {1078, Kind::Check, QT_TRANSLATE_NOOP("Glyphex", "自动适应"), 374, 119, 38, 10,
     "autoFitOutputCheck", true},
    {1079, Kind::Check, QT_TRANSLATE_NOOP("Glyphex", "填充"), 416, 119, 25, 10, "fillOutputCheck",
     true},
    {1099, Kind::Check, QT_TRANSLATE_NOOP("Glyphex", "反相"), 259, 85, 25, 10, "invertCheck", true},
    {1002, Kind::SourcePane, "", 7, 171, 217, 137, "sourcePane", true},
    {1003, Kind::ResultPane, "", 230, 171, 217, 137, "resultPane", true},
    // Under the result pane; the panes' grid places it.
    {1080, Kind::Label, QT_TRANSLATE_NOOP("Glyphex", "如面板所示 (1 = 暗)"), 230, 309, 217, 9,
     "resultCaption", true},
};

}  // namespace

// The pictures live in this static library; Qt registers them only on request,
// and the macro must stand outside any namespace.
static void initResources() { Q_INIT_RESOURCE(glyphex); }

// The dialogs and the run's entry are held in callable members, so that the code using them does
// not name the dialog calls itself. The order at the end matters: createControls() hands panes_
// and settings_.drag to the panes and fills items_, and initDialog() then writes to the finished
// controls and sliders.
MainWindow::MainWindow(ConvertJob& job, QWidget* parent) : QDialog(parent), job_(job) {
    initResources();
    showMessage = [this](const QString& text, QMessageBox::Icon icon) {
        QMessageBox box(icon, QCoreApplication::applicationName(), text, QMessageBox::Ok, this);
        box.exec();
    };
    // Cancelling gives an empty string, as in the other choosers; a caller must take that as no
    // choice.
    chooseSourceFile = [this] {
        QFileDialog chooser(this, QString(), folders_.source);
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
        chooser.setFileMode(QFileDialog::ExistingFile);
        chooser.setNameFilter(sourceFileFilter());
        chooser.setDefaultSuffix(QStringLiteral("avi"));
        return chooser.exec() == QDialog::Accepted ? chooser.selectedFiles().value(0) : QString();
    };
    chooseOutputFile = [this] {
        QFileDialog chooser(this, QString(), folders_.output);
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        chooser.setNameFilter(qtFileFilter(uiText(kOutputFilter)));
        chooser.setDefaultSuffix(QStringLiteral("bin"));
        chooser.selectFile(QString::fromUtf8(kOutputInitialName));
        return chooser.exec() == QDialog::Accepted ? chooser.selectedFiles().value(0) : QString();
    };
    // Without a remembered folder the bare file name is proposed, because joining an empty folder
    // with '/' would point at the root directory.
    chooseSettingsToSave = [this] {
        const QString name = QStringLiteral("glyphex.ini");
        return QFileDialog::getSaveFileName(
            this, QString(), folders_.settings.isEmpty() ? name : folders_.settings + '/' + name,
            uiText(kSettingsFilter));
    };
    chooseSettingsToLoad = [this] {
        return QFileDialog::getOpenFileName(this, QString(), folders_.settings,
                                            uiText(kSettingsFilter));
    };
    openRules = [](CRulesDlg& dlg) { return dlg.exec(); };
    openLooks = [](CLooksDlg& dlg) { return dlg.exec(); };
    openPanel = [](CPanelDlg& dlg) { return dlg.exec(); };
    openHelp = [](QDialog& dlg) { dlg.exec(); };
    runEntry = [](ConvertJob& j) { return decodeThread(j); };
    // The append argument picks the question's wording and the default button; the answer itself
    // comes from the button that was clicked. A run set to append can therefore come back as
    // Replace, and the caller has to follow the answer, not its own setting.
    askOverwrite = [this](const QString& path, bool append) {
        QMessageBox box(
            QMessageBox::Question, QCoreApplication::applicationName(),
            uiText(append ? kAppendQuestion : kReplaceQuestion).arg(QFileInfo(path).fileName()),
            QMessageBox::NoButton, this);
        box.setInformativeText(QDir::toNativeSeparators(path));
        QAbstractButton* replace = box.addButton(uiText(kReplaceAnswer), QMessageBox::AcceptRole);
        QAbstractButton* add = box.addButton(uiText(kAppendAnswer), QMessageBox::AcceptRole);
        QAbstractButton* cancel = box.addButton(uiText(kCancelText), QMessageBox::RejectRole);
        // Return takes what the run was set to do; Escape leaves the file alone.
        box.setDefaultButton(static_cast<QPushButton*>(append ? add : replace));
        // Without an explicit escape button Qt would have to work one out from the buttons' roles.
        // Naming it makes Escape and closing the box count as a click on Cancel.
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == replace) return OverwriteAnswer::Replace;
        if (box.clickedButton() == add) return OverwriteAnswer::Append;
        return OverwriteAnswer::Cancel;
    };
    settings_.observer = this;
    settings_.panes = &panes_;
    createControls();
    describeControls();
    connectControls();
    initDialog();
}

// The run must be over before the pointers are cleared, since its thread calls this window through
// them. Each is cleared only while it still points here: job_ is a reference to an object the
// window does not own, and another observer may have been set in it.
MainWindow::~MainWindow() {
    finishRunBeforeClosing();
    if (job_.observer == static_cast<RunObserver*>(this)) job_.observer = nullptr;
    if (job_.panes == &panes_) job_.panes = nullptr;
}

// Gives null for an id with no widget. Many callers use the result unchecked, so a row removed
// from kControls must also lose its uses.
QWidget* MainWindow::control(DlgItem id) const {
    const auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

// Builds the window in passes: the table's rows become widgets, the pane rows go into a grid that
// can grow, the still slider joins that grid, and the outer layout stacks the menu bar, the fixed
// controls and the panes. The shortcuts come last, as they look up controls that must exist by
// then.
void MainWindow::createControls() {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setAcceptDrops(true);
    QFont font = this->font();
    font.setPixelSize(12);
    setFont(font);
    // The boxes' texts fit their dialog-unit widths with a narrow gap after the mark.
    setStyleSheet(QStringLiteral("QCheckBox, QRadioButton { spacing: 3px; }"));
    // The controls keep their places above; the panes below share what the
    // window gives them beyond its default size.
    auto* controlsArea = new QWidget(this);
    controlsArea->setObjectName(QStringLiteral("controlsArea"));
    // A fixed size keeps the table's absolute positions valid whatever size the window takes.
    controlsArea->setFixedSize(px(454), px(kPanesTop) - kPanesGap);
    auto* paneArea = new QWidget(this);
    paneArea->setObjectName(QStringLiteral("paneArea"));

    algorithms_ = new QButtonGroup(this);
    QList<QWidget*> behind;
    for (const ControlEntry& c : kControls) {
        const QString text = *c.text ? uiText(c.text) : QString();
        const QRect place(px(c.x), px(c.y), px(c.w), px(c.h));
        // The table's y alone decides the parent: the two panes at 171 and the caption at 309 go
        // below, while the progress bar at 150 stays with the controls.
        const bool below = c.y >= kPanesTop;
        QWidget* host = below ? paneArea : controlsArea;
        QWidget* w = nullptr;
        switch (c.kind) {
            case Kind::Group:
                w = new QGroupBox(text, host);
                // Collected here and lowered after the loop, because a later sibling is stacked
                // above an earlier one and some groups are created after controls that lie inside
                // them.
                behind << w;
                break;
            case Kind::Edit:
            case Kind::DigitsEdit:
            case Kind::ReadOnlyEdit: {
                auto* edit = new QLineEdit(host);
                if (c.kind == Kind::DigitsEdit) {
                    // The star also admits an empty field, so code that reads a digits field must
                    // cope with no text. Signs, points and spaces are refused.
                    edit->setValidator(new QRegularExpressionValidator(
                        QRegularExpression(QStringLiteral("[0-9]*")), edit));
                }
                edit->setReadOnly(c.kind == Kind::ReadOnlyEdit);
                w = edit;
                break;
            }
            case Kind::Button:
            case Kind::DefaultButton:
            case Kind::FlatButton: {
                auto* button = new QPushButton(text, host);
                button->setDefault(c.kind == Kind::DefaultButton);
                // A dialog would otherwise press its first button at a Return.
                button->setAutoDefault(c.kind == Kind::DefaultButton);
                button->setFlat(c.kind == Kind::FlatButton);
                w = button;
                break;
            }
            case Kind::Check:
                w = new QCheckBox(text, host);
                break;
            case Kind::Label: {
                auto* label = new QLabel(text, host);
                label->setTextFormat(Qt::PlainText);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                // Wrapping is for labels tall enough for two lines. In this table that is the
                // algorithm label at 19 units; the others are 8 or 9 high and would lose their
                // second line.
                label->setWordWrap(c.h > 10);
                w = label;
                break;
            }
            case Kind::Radio: {
                // The radios' ids are consecutive, so the distance from the first one is both the
                // algorithm's number and the button's id in the group. Counting from 1200, the
                // radio 1203 gets index 3. A radio added out of sequence would pick the wrong
                // algorithm.
                const int index = c.id - static_cast<int>(DlgItem::FourDirectionRadio);
                auto* radio = new QRadioButton(
                    uiText(algorithmOf(static_cast<BinariseAlgorithm>(index)).radioLabel), host);
                algorithms_->addButton(radio, index);
                w = radio;
                break;
            }
            case Kind::Slider: {
                auto* slider = new QSlider(Qt::Horizontal, host);
                slider->setTickPosition(QSlider::NoTicks);
                w = slider;
                break;
            }
            case Kind::Progress: {
                progress_ = new QProgressBar(host);
                progress_->setTextVisible(false);
                w = progress_;
                break;
            }
            case Kind::SourcePane:
                sourcePane_ = new CPicture(panes_, settings_.drag, host);
                w = sourcePane_;
                break;
            case Kind::ResultPane:
                resultPane_ = new PaneFrame(panes_, PaneFrame::Which::Output, host);
                w = resultPane_;
                break;
        }
        // Widgets in the pane area get no geometry here, since their layout sets it.
        if (!below) w->setGeometry(place);
        w->setObjectName(QString::fromLatin1(c.name));
        w->setEnabled(c.startEnabled);
        // The label with id 0 is not entered, so control() cannot reach it.
        if (c.id != 0) items_[static_cast<DlgItem>(c.id)] = w;
    }
    // Group boxes frame the controls drawn over them; they must not take their clicks.
    for (QWidget* w : behind) w->lower();

    // The panes grow with the window from their default client size; the
    // caption says how the result pane draws.
    for (PaneFrame* pane : {static_cast<PaneFrame*>(sourcePane_), resultPane_}) {
        // The hint gives the window its opening size through sizeHint(); the minimum lets the user
        // shrink the panes below it, to 164 x 104 with the frame.
        pane->setClientSizeHint(QSize(kPaneClientWidth, kPaneClientHeight));
        pane->setMinimumSize(kPaneMinimumWidth + 2 * kPaneFrame,
                             kPaneMinimumHeight + 2 * kPaneFrame);
        pane->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Once the layout has settled both panes.
        pane->resized = [this] { QTimer::singleShot(0, this, &MainWindow::panesResized); };
    }
    auto* grid = new QGridLayout(paneArea);
    // The margins and the column gap are what the table's positions leave over beside panes of the
    // default size. At about 1.75 pixels a unit, the right margin is roughly 794 - 402 - 384 = 8
    // and the gap roughly 402 - 12 - 384 = 6. If the pane size, the frame or the table's columns
    // change, these sums must stay non-negative.
    grid->setContentsMargins(px(7), kPanesGap,
                             px(454) - px(230) - (kPaneClientWidth + 2 * kPaneFrame), 2);
    grid->setHorizontalSpacing(px(230) - px(7) - (kPaneClientWidth + 2 * kPaneFrame));
    grid->setVerticalSpacing(2);
    grid->addWidget(sourcePane_, 0, 0);
    grid->addWidget(resultPane_, 0, 1);
    grid->addWidget(control(DlgItem::ResultCaption), 1, 1);
    // The still slider and its time share the grid's second row with the result caption, so each
    // stands under its own pane.
    auto* still = new QWidget(paneArea);
    auto* stillRow = new QHBoxLayout(still);
    stillRow->setContentsMargins(0, 0, 0, 0);
    stillSlider_ = new QSlider(Qt::Horizontal, still);
    stillSlider_->setObjectName(QStringLiteral("stillFrameSlider"));
    stillSlider_->setEnabled(false);
    stillTime_ = new QLabel(still);
    stillTime_->setObjectName(QStringLiteral("stillTimeLabel"));
    stillTime_->setTextFormat(Qt::PlainText);
    // Room for the widest expected time is kept from the start, so the slider beside it does not
    // change length as the digits change.
    stillTime_->setMinimumWidth(QFontMetrics(stillTime_->font()).horizontalAdvance(
        QStringLiteral("00000.000 s")));
    stillRow->addWidget(stillSlider_, 1);
    stillRow->addWidget(stillTime_);
    grid->addWidget(still, 1, 0);
    // Each move of the slider restarts this timer, so a still is taken once the slider has rested
    // for 60 ms. Moves at 0, 30 and 50 ms lead to one still at about 110 ms, not three.
    stillTimer_.setSingleShot(true);
    stillTimer_.setInterval(60);
    connect(&stillTimer_, &QTimer::timeout, this, &MainWindow::takeStillFrame);
    connect(stillSlider_, &QSlider::valueChanged, this, [this] {
        // The program moves this slider too; while muted() holds, such a move must not ask for a
        // new still.
        if (muted()) return;
        stillTimer_.start();
    });
    // Equal stretch shares extra width evenly between the panes. Only the first row stretches, so
    // the caption and the slider row keep their height.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createMenuActions();
    auto* bar = new QMenuBar(this);
    createMenus(bar);
    layout->setMenuBar(bar);
    // Shown when the window is too narrow for every menu title.
    if (auto* more = bar->findChild<QWidget*>(QStringLiteral("qt_menubar_ext_button")))
        more->setToolTip(uiText(kMoreMenusTip));
    // The controls take no stretch and stay at the top left; the pane area below has the stretch
    // and receives all additional height.
    layout->addWidget(controlsArea, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(paneArea, 1);
    // The rule code is a fixed 13-character text; a size smaller lets it fit its field.
    QFont codeFont = font;
    codeFont.setPixelSize(11);
    control(DlgItem::RuleCodeEdit)->setFont(codeFont);
    // Kept as typed pointers for initDialog(), which sets their ranges. The casts hold because
    // both rows are of Kind::Slider.
    graySlider_ = static_cast<QSlider*>(control(DlgItem::GraySlider));
    thresholdSlider_ = static_cast<QSlider*>(control(DlgItem::ThresholdSlider));

    // The shortcut clicks the button instead of starting a run itself, so it obeys the button's
    // state: nothing happens while Start is disabled, and during a pause, when the same button
    // reads Continue, it continues the run.
    auto* start = new QAction(this);
    start->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    start->setShortcutContext(Qt::WindowShortcut);
    addAction(start);
    connect(start, &QAction::triggered, this, [this] {
        if (QWidget* b = control(DlgItem::StartButton); b && b->isEnabled())
            static_cast<QPushButton*>(b)->click();
    });
    // A path typed into the source field opens as a chosen one does.
    auto* sourceEdit = static_cast<QLineEdit*>(control(DlgItem::SourcePathEdit));
    // Return does nothing with an empty path or during a run, so the source cannot be changed this
    // way while a run is reading it.
    connect(sourceEdit, &QLineEdit::returnPressed, this, [this, sourceEdit] {
        if (!sourceEdit->text().isEmpty() && !runActive()) openSource(sourceEdit->text());
    });
}

// Adding the About action to the window itself lets F1 work without any menu open. The other two
// have no shortcut and need no such step.
void MainWindow::createMenuActions() {
    aboutAction_ = new QAction(uiText(kAboutMenuText), this);
    aboutAction_->setShortcut(QKeySequence(Qt::Key_F1));
    aboutAction_->setShortcutContext(Qt::WindowShortcut);
    addAction(aboutAction_);
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::showAboutBox);
    looksAction_ = new QAction(uiText(kLooksMenuText), this);
    connect(looksAction_, &QAction::triggered, this, &MainWindow::onLooks);
    panelAction_ = new QAction(uiText(kPanelMenuText), this);
    connect(panelAction_, &QAction::triggered, this, &MainWindow::showPanelSettings);
}

// Brings the settings, the pane images and the controls to their starting state. The black pane
// images must exist before loadStartupPicture(), which compares its picture with their size, and
// the window is resized last, when the contents that decide its size are in place.
void MainWindow::initDialog() {
    writeControls();

    const QIcon icon(QStringLiteral(":/glyphex/glyphex.png"));
    setWindowIcon(icon);

    versionText_ = QStringLiteral(GLYPHEX_VERSION);
    setWindowTitle(QStringLiteral("Glyphex v%1 By Tavrin").arg(versionText_));

    // The panes' default client size, whatever size the window opens at: the
    // default output size is this, not the pane's.
    const QSize sourceSize(kPaneClientWidth, kPaneClientHeight), resultSize = sourceSize;
    settings_.sourcePaneWidth = static_cast<uint32_t>(sourceSize.width());
    settings_.sourcePaneHeight = static_cast<uint32_t>(sourceSize.height());
    {
        // The pane images are shared through panes_ with the run and the panes, so they are
        // replaced under its mutex.
        std::lock_guard lock(panes_.mutex);
        // The input is an 8-bit image with three channels, the output one with a single channel.
        // Code that draws into them relies on these types, so a replacement must keep them, as
        // panesResized() does.
        panes_.input = cv::Mat::zeros(sourceSize.height(), sourceSize.width(), CV_8UC3);
        panes_.output = cv::Mat::zeros(resultSize.height(), resultSize.width(), CV_8UC1);
    }

    graySlider_->setRange(kGraySliderMin, kGraySliderMax);
    thresholdSlider_->setRange(kThresholdSliderMin, kThresholdSliderMax);
    graySlider_->setPageStep(10);
    thresholdSlider_->setPageStep(10);
    graySlider_->setTickInterval(10);
    thresholdSlider_->setTickInterval(10);

    // The algorithm selection at start: no still picture to binarise yet.
    settings_.algorithm = BinariseAlgorithm::FourDirectionDiffusion;
    // The algorithm has to be in settings_ first, because selectAlgorithm() is given settings_ and
    // no separate choice.
    selectAlgorithm(settings_);
    applySliderState();

    // The default output is thus 380 x 240, however the window is resized later.
    settings_.params.outWidth = static_cast<uint32_t>(resultSize.width());
    settings_.params.outHeight = static_cast<uint32_t>(resultSize.height());
    settings_.inputFit = FitMode::AutoFit;
    settings_.outputFit = FitMode::Centre;
    settings_.params.scanMode = MHBH;
    settings_.params.scanDirection = LURD;
    settings_.params.bitOrder = LsbFirst;
    settings_.params.pixelOrder = Forward;
    // The code is rebuilt after the four scan and order settings above, and writeControls()
    // follows so that the fields show the new values.
    rebuildRuleCode();
    writeControls();

    loadStartupPicture();

    writeControls();
    control(DlgItem::SourceOpenButton)->setFocus();

    // The panes at their default client size, laid out before the first show.
    resize(sizeHint());
    // Activating both layouts now gives the panes their final geometry before the window is shown,
    // the outer layout first because it sizes the area the inner one divides.
    for (QLayout* l : {layout(), findChild<QWidget*>(QStringLiteral("paneArea"))->layout()}) {
        l->invalidate();
        l->activate();
    }

    // Centred on the screen the window opens on.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

// Puts the built-in picture into the source pane and its binarised form into the result pane. If
// the resource cannot be opened or decoded, or has another size, the function returns quietly and
// the panes keep their zeroed images.
void MainWindow::loadStartupPicture() {
    QFile file(QStringLiteral(":/glyphex/startup.png"));
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    cv::Mat picture;
    try {
        // The matrix header wraps the bytes without copying them, hence the const_cast; imdecode
        // only reads its input, and bytes outlives the call.
        picture = cv::imdecode(cv::Mat(1, static_cast<int>(bytes.size()), CV_8UC1,
                                       const_cast<char*>(bytes.constData())),
                               cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        return;
    }
    std::lock_guard lock(panes_.mutex);
    // Both checks come before the copy: copyTo() would reallocate the pane image to the picture's
    // size, and the pane would no longer match its 380 x 240 client area.
    if (picture.empty() || picture.size() != panes_.input.size()) return;
    picture.copyTo(panes_.input);
    // The empty matrix stands for no open source, so the still is made from the pane's own image.
    drawStill(settings_, cv::Mat(), panes_.input, panes_.output);
    panes_.frame = outputStill(settings_, cv::Mat(), panes_.input);
}

// repaint() draws before it returns, where update() would merely ask for a later paint.
// frameHandled() waits for this function, so its wait covers the drawing itself.
void MainWindow::paintPanes() {
    sourcePane_->repaint();
    resultPane_->repaint();
}

// Redraws the result from the current still after a change of settings, crop or pane size. The
// block ends the lock before updatePanelLook(), which takes the same mutex; holding it across that
// call would deadlock on an ordinary mutex.
void MainWindow::rebinariseStill() {
    {
        std::lock_guard lock(panes_.mutex);
        resultWholePane_ = drawStill(settings_, sourceFrame_, panes_.input, panes_.output);
        panes_.frame = outputStill(settings_, sourceFrame_, panes_.input);
    }
    updatePanelLook();
    paintPanes();
}

// The pane images take the panes' new sizes, and the pictures are placed in
// them again by the panes' fit rules. A run draws into the images it started
// with; they change once it has ended.
void MainWindow::panesResized() {
    // A resize during a run is not lost: reapRunThread() calls this function again after joining
    // the thread.
    if (runActive()) return;
    const QSize s = sourcePane_->clientSize(), r = resultPane_->clientSize();
    // A pane without area would give an empty image, so the old images stay until there is
    // something to draw on.
    if (s.isEmpty() || r.isEmpty()) return;
    bool changed = false;
    {
        std::lock_guard lock(panes_.mutex);
        if (panes_.input.cols != s.width() || panes_.input.rows != s.height()) {
            // The new image is built beside the old one because centreInto() still reads the old
            // start-up picture. With a source open, the pane is redrawn from the full frame, so
            // repeated resizing does not wear the picture down.
            cv::Mat fresh = cv::Mat::zeros(s.height(), s.width(), CV_8UC3);
            if (sourceFrame_.empty()) {
                centreInto(panes_.input, fresh);  // the start-up picture
            } else {
                showInPane(sourceFrame_, fresh, settings_.inputFit);
            }
            panes_.input = fresh;
            changed = true;
        }
        if (panes_.output.cols != r.width() || panes_.output.rows != r.height()) {
            // Blank for the moment: rebinariseStill() below fills it, after the lock has ended,
            // since it locks the mutex itself.
            panes_.output = cv::Mat::zeros(r.height(), r.width(), CV_8UC1);
            changed = true;
        }
    }
    settings_.sourcePaneWidth = static_cast<uint32_t>(s.width());
    settings_.sourcePaneHeight = static_cast<uint32_t>(s.height());
    if (changed) rebinariseStill();
}

// The menu's check mark follows the state when its action exists; the null test allows a call
// before the menus are made.
void MainWindow::setPanelOneLit(bool lit) {
    panelOneLit_ = lit;
    if (panelLitAction_) panelLitAction_->setChecked(lit);
    updatePanelLook();
}

// Tells the result pane which part to draw as a panel and whether to show panel pixels or the
// pane-sized still, then writes a caption to match. The mutex is held just for reading sizes,
// because the pane calls and the label need no lock here and may themselves cause painting.
void MainWindow::updatePanelLook() {
    QSize pane;
    {
        std::lock_guard lock(panes_.mutex);
        pane = QSize(panes_.output.cols, panes_.output.rows);
    }
    QRect area(QPoint(0, 0), pane);
    // Unless the still covers the whole pane, only the area the frame occupies takes the panel's
    // look, so the border around it is not mistaken for lit or dark pixels.
    if (!resultWholePane_) {
        const CropRect a = frameAreaInPane(settings_, pane.width(), pane.height());
        area = QRect(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(a.width),
                     static_cast<int>(a.height));
    }
    resultPane_->showAsPanel(panelOneLit_, area);
    // Idle the View menu may ask for the pane-sized still; a run, a preview
    // and a playback show their frames.
    const bool paneStill = paneStill_ && !runActive() && !playbackActive();
    resultPane_->showPanelPixels(!paneStill, pixelGrid_);
    auto* caption = static_cast<QLabel*>(control(DlgItem::ResultCaption));
    if (!caption) return;
    if (paneStill) {
        caption->setText(uiText(kPaneStillCaption));
        return;
    }
    QString text = uiText(panelOneLit_ ? kPanelLookLit : kPanelLookDark);
    cv::Size frame;
    {
        std::lock_guard lock(panes_.mutex);
        frame = panes_.frame.size();
    }
    // Before the first output frame there is no size to report, and the caption stops after the
    // look. The zoom is asked after showAsPanel() and showPanelPixels(), so it describes the pane
    // as just set.
    if (!frame.empty())
        text += uiText(kPanelZoom).arg(frame.width).arg(frame.height).arg(resultPane_->zoom());
    caption->setText(text);
}

// A crop drawn or moved while no run takes it: the crop fields follow the
// mouse and the result pane shows the new crop at once.
bool MainWindow::takeIdleDrag() {
    // Returning false tells the caller that the drag was not used here: a run is active, cropping
    // is off, or no source with a known width is open.
    if (runActive() || !settings_.cropEnabled || settings_.sourceWidth == 0) return false;
    fillJob(settings_, job_);
    writeControls();
    rebinariseStill();
    return true;
}

void MainWindow::showAboutBox() {
    CAboutDlg about(versionText_, this);
    about.exec();
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    // The source pane's right button pans; it offers no menu.
    if (sourcePane_->rect().contains(sourcePane_->mapFrom(this, event->pos()))) return;
    QMenu menu(this);
    menu.addActions(contextActions());
    menu.exec(event->globalPos());
}

QList<QAction*> MainWindow::contextActions() const {
    return {aboutAction_, looksAction_, panelAction_};
}

// Two tests are needed because the flag and the thread do not change together. The thread counts
// from its start, before the flag may be set, until its end, after the flag may have been cleared;
// the flag covers a job running without this window's thread.
bool MainWindow::runActive() const {
    return job_.running || (runThread_.joinable() && !runThread_.finished());
}

void MainWindow::reject() {
    // A close request during a run only stops it; the window stays. A run
    // counts from Start until its thread has ended, so a request made before
    // the decode thread has opened the source cannot free the window under it.
    if (runActive()) {
        // Remembered so that runEnded() can report the run as stopped instead of done.
        stopAsked_ = true;
        job_.setFlag(job_.stop, true);
        return;
    }
    QDialog::reject();
}

// An unchanged text returns early, so repeated calls with the same line cause neither a repaint
// nor another announcement to a screen reader.
void MainWindow::showStatus(const QString& text) {
    auto* label = static_cast<QLabel*>(control(DlgItem::StatusLabel));
    if (label->text() == text) return;
    label->setText(text);
    // The line is spoken by its text, so a change of text is a change of name.
    QAccessibleEvent changed(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    if (statusAnnounced) statusAnnounced(changed);
}

// Escape acts on one thing at a time: it stops a playback, or failing that asks an active run to
// stop. With neither going on it is still accepted, so it does not reach QDialog, which would
// close the window.
void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (!stopPlayback() && runActive()) reject();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Stops the run and waits for its thread. A bare join() could hang: runEnded() and frameHandled()
// block the run's thread until this thread has handled their calls, while this thread would be
// waiting for the run.
void MainWindow::finishRunBeforeClosing() {
    if (!runThread_.joinable()) return;
    job_.setFlag(job_.stop, true);
    // The run's last calls into this window are synchronous: keep handling
    // them until its thread has ended, then join it.
    while (!runThread_.finished()) {
        // Each round handles events for at most about 10 ms and then sleeps for 1 ms, so the loop
        // does not use a whole processor while the run finishes its last frame.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    runThread_.join();
}

// Joins the run's thread once it has ended and otherwise tries again 5 ms later, which keeps the
// window responsive. A thread that is already joined makes it return, so extra calls do no harm.
// The stored sizes and the slider are refreshed only after the join, when runActive() no longer
// holds panesResized() back.
void MainWindow::reapRunThread() {
    if (!runThread_.joinable()) return;
    if (runThread_.finished()) {
        runThread_.join();
        // The window may have been resized during the run.
        panesResized();
        updateStillSlider();
        return;
    }
    // The decode thread is between its Stop command and its end.
    QTimer::singleShot(5, this, &MainWindow::reapRunThread);
}

// ---- RunObserver ----

void MainWindow::onGuiThread(std::function<void()> fn, bool wait) {
    // On the window's own thread the function runs at once, even when wait is false. A blocking
    // queued call from that thread to itself would deadlock.
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    // With wait the calling thread sleeps until the function has run, so the function may use what
    // the caller has on its stack. Without it the caller goes on, and captures must be copies or
    // members of the window.
    QMetaObject::invokeMethod(this, std::move(fn),
                              wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void MainWindow::setStartCaption(const char* caption) {
    static_cast<QAbstractButton*>(control(DlgItem::StartButton))->setText(uiText(caption));
}

// Resets the paint limiter and sets the controls for a run. The three fields at the top are set on
// the calling thread, before the queued part, so that panesDue() finds them ready even if the
// first frame comes before the window has handled the call.
void MainWindow::runStarted(const RunStart& start) {
    paintsCoalesced_ = start.mode == RunMode::ConvertNew || start.mode == RunMode::ConvertAppend;
    paintOwed_ = false;
    lastPaintNs_ = 0;
    // Not waited for, so start is captured by value; a reference could outlive the caller's
    // object.
    onGuiThread(
        [this, start] {
            const QScreen* shown = screen();
            const double hz = shown ? shown->refreshRate() : 0;
            // One refresh of the screen is the least time between paints of a conversion. At 60 Hz
            // this is 16,666,666 ns. A rate below 1 counts as unknown and leaves the earlier
            // interval in place, which also avoids a division by zero.
            if (hz >= 1) paintIntervalNs_ = static_cast<int64_t>(1e9 / hz);
            runMode_ = start.mode;
            resultWholePane_ = false;
            updatePanelLook();
            enable(DlgItem::SourcePreviewButton, false);
            enable(DlgItem::StartButton, false);
            setStartCaption(kContinueCaption);
            enable(DlgItem::StopButton, true);
            enable(DlgItem::PauseStepButton, true);
            progressPos_ = 0;
            marqueeStyle_ = !start.lengthKnown;
            if (start.lengthKnown) {
                // The bar's range holds two 16-bit ends; longer ranges keep their low bits.
                progressLow_ = static_cast<int>(start.startOut & 0xFFFFu);
                progressHigh_ = static_cast<int>(start.endOut & 0xFFFFu);
            } else {
                marqueeAnimating_ = true;
            }
            applyProgress();
        },
        false);
}

// Says whether the current frame should be painted. Conversions are held to one paint per screen
// refresh: at 60 Hz a frame 10 ms after the last paint gets false and leaves paintOwed_ set. In
// other modes each frame is due.
bool MainWindow::panesDue() {
    if (paintsCoalesced_) {
        const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
        if (now - lastPaintNs_ < paintIntervalNs_) {
            paintOwed_ = true;
            return false;
        }
        lastPaintNs_ = now;
    }
    // The frame about to be painted replaces any skipped before it, so nothing is owed any longer.
    paintOwed_ = false;
    return true;
}

// The status line is stored for the window to pick up, which costs the run no wait. The paint is
// waited for, so the run does not draw its next frame into the images while they are being shown.
void MainWindow::frameHandled(const RunProgress& progress, bool panesChanged) {
    runStatus_.store(statusLine(progress));
    if (panesChanged) onGuiThread([this] { paintPanes(); }, true);
}

void MainWindow::paintOwedPanes() {
    // exchange() reads and clears the mark in one step, so a skipped frame is painted once even if
    // a pause and the end of the run both ask for it.
    if (paintOwed_.exchange(false)) paintPanes();
}

void MainWindow::runPaused() {
    onGuiThread(
        [this] {
            // The last frame before the pause may have been skipped by panesDue(); painting it now
            // makes the panes show where the run stands.
            paintOwedPanes();
            enable(DlgItem::StartButton, true);  // reads Continue
            marqueeAnimating_ = false;
            applyProgress();
        },
        false);
}

void MainWindow::runStepped() {
    onGuiThread(
        [this] {
            enable(DlgItem::StartButton, false);
            // A preview's bar stays still: its frames show where it is.
            if (runMode_ == RunMode::ConvertNew || runMode_ == RunMode::ConvertAppend) {
                // This matters only for a run of unknown length; with a known one applyProgress()
                // passes over the marquee and sets the position again.
                marqueeAnimating_ = true;
                applyProgress();
            }
        },
        false);
}

void MainWindow::runContinued() {
    onGuiThread([this] { enable(DlgItem::StartButton, false); }, false);
}

// A QProgressBar with the range 0..0 is Qt's marquee; a marquee that stands
// still shows an empty bar. Out of the range the position goes to the nearer end.
void MainWindow::applyProgress() {
    if (marqueeStyle_) {
        if (marqueeAnimating_) {
            progress_->setRange(0, 0);
        } else {
            // A range of 0 to 1 with the value 0 is an empty bar that does not move, unlike 0 to
            // 0.
            progress_->setRange(0, 1);
            progress_->setValue(0);
        }
        return;
    }
    // The masked ends can come out reversed. A run from 60,000 to 70,000 has 60,000 as its low end
    // and 4,464 as its high end; raising the high end to 60,000 keeps the range valid and meets
    // std::clamp's need for a low bound no greater than the high one.
    const int high = std::max(progressLow_, progressHigh_);
    progress_->setRange(progressLow_, high);
    progress_->setValue(std::clamp(progressPos_, progressLow_, high));
}

// Puts the controls back and writes the closing status line. The call is waited for, so the run's
// thread stands still while job_'s results are read here. That thread cannot be joined from inside
// the call, as it could not end before the call returned.
void MainWindow::runEnded() {
    onGuiThread(
        [this] {
            paintOwedPanes();
            // Copied before onStop() is called, so the closing text rests on the value the run
            // ended with.
            const bool stopAsked = stopAsked_;
            setStartCaption(kStartCaption);
            marqueeAnimating_ = false;
            applyProgress();
            enable(DlgItem::StartButton, true);
            enable(DlgItem::StopButton, false);
            enable(DlgItem::PauseStepButton, false);
            onStop();
            const bool converting =
                runMode_ == RunMode::ConvertNew || runMode_ == RunMode::ConvertAppend;
            // Neither a preview nor a failed conversion counts as written output, so both are kept
            // out of the record.
            if (converting && job_.failure == RunFailure::None) rememberWrittenOutput();
            // The line stays once the progress timer has stopped: what the
            // run did, or why it did not.
            QString ended = endOfRunText(stopAsked);
            // Not a failure, the frames are good.
            if (const auto early = earlySourceEnd(job_)) {
                ended = uiText(kSourceEndedEarlyText)
                            .arg(*early)
                            .arg(job_.spec.load().frameCount)
                            .arg(job_.writtenCount.load());
            }
            // The closing text also replaces the stored line, so a later reading of runStatus_
            // does not bring back the last frame's progress.
            runStatus_.store(ended.toStdString());
            showStatus(ended);
            // The decode thread is still inside this call; join it afterwards.
            QTimer::singleShot(0, this, &MainWindow::reapRunThread);
        },
        true);
}

// Chooses the closing line in order of weight: a preview has no output to describe, a failure
// comes before any count of frames, and then the output summary decides. A conversion that was
// stopped still tells what it wrote, with a different prefix.
QString MainWindow::endOfRunText(bool stopAsked) const {
    if (runMode_ == RunMode::Preview)
        return uiText(stopAsked ? kPreviewStoppedText : kPreviewEndedText);
    const QString name = QFileInfo(QString::fromStdString(settings_.outputPath)).fileName();
    if (job_.failure != RunFailure::None) {
        QString why = uiText(failureText(job_.failure));
        // The detail is optional; without it the general reason stands alone, with no empty
        // brackets.
        if (const std::optional<Problem> detail = job_.outputError.load())
            why += QStringLiteral(" (%1)").arg(problemWindowText(*detail));
        return uiText(kRunFailedPrefix) + why;
    }
    const OutputSummary summary = job_.outputSummary.load();
    QString what;
    // Tested first, because with no frames there may be no first or last file to name. After that,
    // a set of files is told apart by its file count, and a single output by whether its size in
    // bytes is known.
    if (summary.frames == 0) {
        what = uiText(kNothingWrittenText).arg(name);
    } else if (summary.files > 0) {
        // Both names go into one arg() call, which fills its places in a single pass. With two
        // calls in a row, a first name containing something like %4 would have that part replaced
        // by the second name.
        what = uiText(kWrittenFilesText)
                   .arg(summary.frames)
                   .arg(summary.files)
                   .arg(QFileInfo(QString::fromStdString(summary.firstFile)).fileName(),
                        QFileInfo(QString::fromStdString(summary.lastFile)).fileName());
    } else if (summary.bytes) {
        what = uiText(kWrittenBytesText)
                   .arg(summary.frames)
                   .arg(static_cast<qulonglong>(*summary.bytes))
                   .arg(name);
    } else {
        what = uiText(kWrittenToText).arg(summary.frames).arg(name);
    }
    return uiText(stopAsked ? kRunStoppedPrefix : kRunDonePrefix) + what;
}

// Maps a failure to an untranslated message key; callers pass it through uiText(). Two pairs of
// failures share a message. None leaves the switch and gives an empty string, not null. There is
// no default label, so a compiler that warns about unhandled enumerators points here when one is
// added.
const char* failureText(RunFailure failure) {
    switch (failure) {
        case RunFailure::None:
            break;
        case RunFailure::SourceUnreadable:
        case RunFailure::NoFirstFrame:
            return kSourceErrorMessage;
        case RunFailure::OutputUnopenable:
            return kOutputOpenErrorMessage;
        case RunFailure::OutputWriteFailed:
        case RunFailure::OutputClosed:
            return kOutputWriteErrorMessage;
    }
    return "";
}

// Shows the failure in a message box without holding up the run. The call is queued directly
// instead of going through onGuiThread(), which on the window's own thread would open the box at
// once and block the caller until it was closed. The text is made beforehand and captured by
// value.
void MainWindow::runFailed(RunFailure failure) {
    if (failure == RunFailure::None) return;
    const QString message = uiText(failureText(failure));
    // Queued: the run goes on ending while the message is up.
    QMetaObject::invokeMethod(
        this, [this, message] { showMessage(message, QMessageBox::Critical); },
        Qt::QueuedConnection);
}
