// What the window does when the user edits a setting or chooses a file: the
// rules themselves are the core's (settings_levels, settings_rules,
// source_choice); here they meet the widgets, the timers and the run.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDropEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <climits>
#include <mutex>

#include "core/fill_job.h"
#include "core/rule_code.h"
#include "core/settings_levels.h"
#include "core/settings_rules.h"
#include "core/source_choice.h"
#include "core/still_frame.h"
#include "ui/data_exchange.h"
#include "ui/looks_dlg.h"
#include "ui/main_window.h"
#include "core/settings_schema.h"
#include "ui/picture.h"
#include "ui/rules_dlg.h"
#include "ui/ui_texts.h"

// Each handler starts with a muted() check because QLineEdit::textChanged and
// QSlider::valueChanged also fire when the program sets a value. Without it, a writeControls
// inside a handler would call the handlers again halfway through the update.
void MainWindow::connectControls() {
    // The casts are unchecked, so an id passed to either helper must name a widget of that kind.
    const auto button = [this](DlgItem id) { return static_cast<QAbstractButton*>(control(id)); };
    const auto edit = [this](DlgItem id) { return static_cast<QLineEdit*>(control(id)); };
    // Every notification is ignored while the data exchange runs.
    const auto onClick = [this, button](DlgItem id, void (MainWindow::*handler)()) {
        connect(button(id), &QAbstractButton::clicked, this, [this, handler] {
            if (!muted()) (this->*handler)();
        });
    };
    onClick(DlgItem::SourceOpenButton, &MainWindow::chooseSource);
    onClick(DlgItem::OutputOpenButton, &MainWindow::chooseOutput);
    onClick(DlgItem::ModifyCheck, &MainWindow::toggleModify);
    onClick(DlgItem::SourcePreviewButton, &MainWindow::onPreview);
    onClick(DlgItem::StartButton, &MainWindow::onStart);
    onClick(DlgItem::PauseStepButton, &MainWindow::onPauseStep);
    onClick(DlgItem::StopButton, &MainWindow::onStop);
    onClick(DlgItem::OutputPreviewButton, &MainWindow::onOutputPreview);
    onClick(DlgItem::RulesButton, &MainWindow::onRules);
    onClick(DlgItem::SaveSettingsButton, &MainWindow::saveSettingsFile);
    onClick(DlgItem::LoadSettingsButton, &MainWindow::loadSettingsFile);

    connect(algorithms_, &QButtonGroup::idClicked, this, [this] {
        if (!muted()) algorithmClicked();
    });
    connect(graySlider_, &QSlider::valueChanged, this, [this] {
        if (!muted()) sliderChanged(DlgItem::GraySlider);
    });
    connect(thresholdSlider_, &QSlider::valueChanged, this, [this] {
        if (!muted()) sliderChanged(DlgItem::ThresholdSlider);
    });
    for (DlgItem id : {DlgItem::GrayEdit, DlgItem::ThresholdEdit}) {
        connect(edit(id), &QLineEdit::textChanged, this, [this] {
            if (!muted()) levelTextChanged();
        });
        // The filter keeps levelEditFocused up to date, and levelTextChanged ignores text that
        // arrives without that flag.
        edit(id)->installEventFilter(this);
    }
    // A file dropped there names the output, as the chooser does.
    edit(DlgItem::OutputPathEdit)->installEventFilter(this);
    for (DlgItem id :
         {DlgItem::SourceRateEdit, DlgItem::CropXEdit, DlgItem::CropYEdit, DlgItem::CropWidthEdit,
          DlgItem::CropHeightEdit, DlgItem::StartTimeEdit, DlgItem::EndTimeEdit}) {
        connect(edit(id), &QLineEdit::textChanged, this, [this] {
            if (!muted()) rangeEditChanged();
        });
    }
    // These fields have no settling timer: each keystroke is clamped and handed to a running job
    // at once.
    for (DlgItem id : {DlgItem::OutWidthEdit, DlgItem::OutHeightEdit, DlgItem::OutputRateEdit}) {
        connect(edit(id), &QLineEdit::textChanged, this, [this] {
            if (!muted()) outputEditChanged();
        });
    }
    for (DlgItem id : {DlgItem::AutoFitInputCheck, DlgItem::FillInputCheck,
                       DlgItem::AutoFitOutputCheck, DlgItem::FillOutputCheck}) {
        connect(button(id), &QAbstractButton::clicked, this, [this, id] {
            if (!muted()) fitBoxToggled(id);
        });
    }
    for (DlgItem id :
         {DlgItem::ShowInputCheck, DlgItem::ShowOutputCheck, DlgItem::InputEveryTenthCheck,
          DlgItem::OutputEveryTenthCheck, DlgItem::InvertCheck}) {
        connect(button(id), &QAbstractButton::clicked, this, [this] {
            if (!muted()) previewBoxClicked();
        });
    }
    // "添加" is only read; Start takes it, and a running preview has no use for it.
    connect(button(DlgItem::AppendCheck), &QAbstractButton::clicked, this, [this] {
        if (!muted()) readControls();
    });

    // Both timers fire once per start, and each edit starts them afresh, so the settling work
    // waits for a pause in the typing.
    levelTimer_.setSingleShot(true);
    rangeTimer_.setSingleShot(true);
    connect(&levelTimer_, &QTimer::timeout, this, &MainWindow::settleLevelsNow);
    connect(&rangeTimer_, &QTimer::timeout, this, &MainWindow::settleRangeNow);
    connect(&progressTimer_, &QTimer::timeout, this, &MainWindow::refreshProgress);
    sourcePane_->dragRecorded = [this] {
        if (!takeIdleDrag()) refreshProgress();
    };
}

void MainWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The sliders' first drawing takes the levels from them, as every later
    // change of their positions does.
    if (shownOnce_) return;
    // Set before the levels are taken, so showing the window again after a hide does not recompute
    // levels the user has since typed.
    shownOnce_ = true;
    if (muted()) return;
    sliderChanged(DlgItem::GraySlider);
    sliderChanged(DlgItem::ThresholdSlider);
}

namespace {

// The one local file a drag carries, else nothing.
QString draggedFile(const QDropEvent* event) {
    // A drag of several files gives an empty result like one with no file, so the callers need
    // only test for empty.
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
    return urls.front().toLocalFile();
}

}  // namespace

// Returning true ends the event here; returning false leaves it to the field. Focus events are
// only noted and then go on to the base class.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Left to the field, a file's URL would be typed into the name around the caret.
    if (watched == control(DlgItem::OutputPathEdit)) {
        const QEvent::Type type = event->type();
        if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
            // Drag enter and drag move events both derive from QDropEvent, so the one cast holds
            // for all three types.
            auto* drag = static_cast<QDropEvent*>(event);
            const QString file = draggedFile(drag);
            if (file.isEmpty() || runActive()) return false;
            drag->acceptProposedAction();
            // Enter and move are accepted merely so that Qt goes on to deliver the drop; the path
            // is taken on the drop itself.
            if (type == QEvent::Drop && !muted()) takeOutputPath(file);
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (watched == control(DlgItem::GrayEdit) || watched == control(DlgItem::ThresholdEdit)) {
            // Moving from one level field to the other sends the focus out before the focus in, so
            // the flag ends up true.
            settings_.levelEditFocused = event->type() == QEvent::FocusIn;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Puts a changed setting into effect: a running job gets the whole record, otherwise the still
// result is made again. The record must be up to date before the call, since both ways work from
// it.
void MainWindow::fillOrRebinarise() {
    if (job_.running) {
        fillJob(settings_, job_);
    } else {
        rebinariseStill();
    }
}

// The record's slider positions and the gray slider's enabled state into the
// widgets, without their notifications: the record already holds what those
// would compute.
void MainWindow::applySliderState() {
    // A counter rather than a flag, so that exchanges may nest. An early return before the
    // matching decrement would leave every handler muted for good.
    ++exchanging_;
    graySlider_->setValue(settings_.graySliderPos);
    thresholdSlider_->setValue(settings_.thresholdSliderPos);
    // QSlider limits a value to its range, so the position is read back: on a slider from 0 to
    // 100, a recorded 130 would become 100 in the record too.
    settings_.graySliderPos = graySlider_->value();
    settings_.thresholdSliderPos = thresholdSlider_->value();
    graySlider_->setEnabled(settings_.grayEnabled);
    enable(DlgItem::GrayEdit, settings_.grayEnabled);
    describeGrayLevel();
    --exchanging_;
}

// The controls are read first so that selectAlgorithm works on the newly clicked choice; the
// closing writeControls shows what it changed in the record.
void MainWindow::algorithmClicked() {
    readControls();
    selectAlgorithm(settings_);
    applySliderState();
    fillOrRebinarise();
    writeControls();
}

void MainWindow::sliderChanged(DlgItem slider) {
    // While a level field has the focus the typed text leads: the slider's position is recorded,
    // but no level is computed from it, which would overwrite the typing.
    if (settings_.levelEditFocused) {
        settings_.graySliderPos = graySlider_->value();
        settings_.thresholdSliderPos = thresholdSlider_->value();
        return;
    }
    readControls();
    // Both positions must be in the record before sliderMoved runs, as it is given only the record
    // and which slider moved.
    settings_.graySliderPos = graySlider_->value();
    settings_.thresholdSliderPos = thresholdSlider_->value();
    sliderMoved(settings_,
                slider == DlgItem::GraySlider ? LevelSlider::Gray : LevelSlider::Threshold);
    writeControls();
    fillOrRebinarise();
}

// Text set by the program while neither level field has the focus is ignored. Each keystroke
// cancels the pending settle, and levelTextEdited decides whether a new wait begins. With 1000 ms,
// keys at 0, 300 and 600 ms that each start the wait lead to one settle at 1600 ms.
void MainWindow::levelTextChanged() {
    if (!settings_.levelEditFocused) return;
    levelTimer_.stop();
    readControls();
    if (levelTextEdited(settings_)) levelTimer_.start(settleIntervalMs);
}

void MainWindow::settleLevelsNow() {
    // Stopping the timer here means that a direct call leaves no second settle pending.
    levelTimer_.stop();
    settleLevels(settings_);
    applySliderState();
    writeControls();
    fillOrRebinarise();
}

// Limits are applied at each keystroke, but a running job is not told until settleRangeNow, so
// half-typed times do not reach it from here.
void MainWindow::rangeEditChanged() {
    rangeTimer_.stop();
    readControls();
    clampRangeEdits(settings_);
    writeControls();
    rangeTimer_.start(settleIntervalMs);
}

void MainWindow::settleRangeNow() {
    rangeTimer_.stop();
    settleTimeRange(settings_);
    noteTypedRange(settings_);
    writeControls();
    if (!runActive()) {
        // updateStillSlider moves the slider silently, so the move is found by comparing. With the
        // slider at frame 250 and the end frame now 200, the range ends at 199, the value becomes
        // 199 and that frame is read. An unchanged value saves decoding the same frame again.
        const int before = stillSlider_->value();
        updateStillSlider();
        if (stillSlider_->value() != before) takeStillFrame();
    }
    if (job_.running) fillJob(settings_, job_);
}

void MainWindow::outputEditChanged() {
    readControls();
    clampOutputEdits(settings_);
    if (job_.running) fillJob(settings_, job_);
    writeControls();
}

void MainWindow::fitBoxToggled(DlgItem box) {
    readControls();
    // This value also serves AutoFitInputCheck, which falls to the default case. A further box
    // connected to this handler needs its own case, or it would act as that one.
    FitBox which = FitBox::AutoFitInput;
    switch (box) {
        case DlgItem::FillInputCheck:
            which = FitBox::FillInput;
            break;
        case DlgItem::AutoFitOutputCheck:
            which = FitBox::AutoFitOutput;
            break;
        case DlgItem::FillOutputCheck:
            which = FitBox::FillOutput;
            break;
        default:
            break;
    }
    ::fitBoxClicked(settings_, which);
    writeControls();
    if (job_.running) fillJob(settings_, job_);
}

void MainWindow::previewBoxClicked() {
    // Kept before readControls replaces it. When idle, only a change of this setting calls for a
    // new result; the other boxes connected here just update the record.
    const bool invert = settings_.params.invert;
    readControls();
    if (job_.running) {
        fillJob(settings_, job_);
    } else if (settings_.params.invert != invert) {
        // The pane shows the frames as they will be written.
        rebinariseStill();
    }
}

// Without an openRules function the dialog counts as cancelled. rulesClosed is called either way
// and looks at the parameters only when accepted.
void MainWindow::onRules() {
    CRulesDlg dlg(settings_.params, this);
    const int result = openRules ? openRules(dlg) : QDialog::Rejected;
    rulesClosed(result == QDialog::Accepted, dlg.params());
}

// The rule reaches the job only between runs: a run keeps the rule it started
// with, and the next run takes the new one.
void MainWindow::onLooks() {
    // A number field that did not read has already shown its message, so the dialog stays closed.
    if (!readControls()) return;
    CLooksDlg dlg(settings_, this);
    // Idle, the result pane shows the looks as they are being chosen; Cancel
    // puts the window's back.
    const WindowSettings kept = settings_;
    connect(&dlg, &CLooksDlg::looksChanged, this, [this, &dlg] {
        // During a run the panes belong to the run, so a choice in the dialog is not previewed.
        if (runActive()) return;
        for (const SettingRow* row : looksRows()) row->set(settings_, row->get(dlg.settings()));
        settings_.algorithm = dlg.settings().algorithm;
        rebinariseStill();
    });
    const int result = openLooks ? openLooks(dlg) : QDialog::Rejected;
    // The record must be restored before looksClosed: the preview has already written the chosen
    // algorithm into it, and looksClosed would then see no difference and skip selectAlgorithm.
    settings_ = kept;
    if (result == QDialog::Accepted) {
        looksClosed(dlg.settings());
    } else if (!runActive()) {
        rebinariseStill();
    }
}

// The looks travel in the record, so fillJob hands them to the job; an
// algorithm chosen here is selected as a radio's click selects it.
void MainWindow::looksClosed(const WindowSettings& looks) {
    for (const SettingRow* row : looksRows()) row->set(settings_, row->get(looks));
    if (looks.algorithm != settings_.algorithm) {
        settings_.algorithm = looks.algorithm;
        selectAlgorithm(settings_);
        applySliderState();
    }
    writeControls();
    fillOrRebinarise();
}

void MainWindow::rulesClosed(bool accepted, const OutputParams& params) {
    if (accepted) settings_.params = params;
    // Reached after a cancel too, with the parameters unchanged. While a job runs, a new rule
    // stays in the record.
    if (!job_.running) fillJob(settings_, job_);
    rebuildRuleCode();
    writeControls();
}

// The text is derived from four rule parameters, so call this after changing any of them. It
// updates only the record; the caller's writeControls shows it.
void MainWindow::rebuildRuleCode() {
    const OutputParams& p = settings_.params;
    settings_.ruleCodeText =
        ruleCode(ModuloRule{p.scanMode, p.scanDirection, p.bitOrder, p.pixelOrder});
}

// A newly opened source: its first frame placed in the cleared source pane,
// and its binarisation in the result pane.
namespace {

// The rate must not be zero. Frame 100 at 30 frames a second gives "3.333 s".
QString stillTimeText(int frame, double rate) {
    return QString::number(frame / rate, 'f', 3) + QStringLiteral(" s");
}

}  // namespace

void MainWindow::showPaneImage(const cv::Mat& firstImage) {
    // Copying a cv::Mat shares its pixels, so the clone keeps later changes to the caller's image
    // out of the stored frame.
    sourceFrame_ = firstImage.clone();
    {
        std::lock_guard lock(panes_.mutex);
        // Cleared first, so that no part of the former picture stays where the new one does not
        // reach; an empty image leaves the pane black.
        panes_.input.setTo(cv::Scalar::all(0));
        if (!firstImage.empty()) showInPane(firstImage, panes_.input, settings_.inputFit);
    }
    updateStillSlider();
    {
        // The frame for this position is already shown, so the move must not set off a read of it.
        const QSignalBlocker quiet(stillSlider_);
        stillSlider_->setValue(stillSlider_->minimum());
    }
    // An enabled slider implies a rate above zero, which keeps the division in stillTimeText
    // valid.
    stillTime_->setText(stillSlider_->isEnabled() ? stillTimeText(stillSlider_->value(),
                                                                   settings_.sourceRate)
                                                    : QString());
    rebinariseStill();
}

// The end frame is exclusive: frames 50 to 200 give a slider from 50 to 199. An empty or reversed
// range gives just the start frame, and the slider is disabled.
void MainWindow::updateStillSlider() {
    const uint32_t first = settings_.startFrame;
    const uint32_t last = settings_.endFrame > first ? settings_.endFrame - 1 : first;
    const QSignalBlocker quiet(stillSlider_);
    // Frame numbers are unsigned 32-bit but the slider holds an int, so larger ones stop at
    // INT32_MAX instead of turning negative.
    stillSlider_->setRange(static_cast<int>(std::min<uint32_t>(first, INT32_MAX)),
                           static_cast<int>(std::min<uint32_t>(last, INT32_MAX)));
    stillSlider_->setEnabled(!runActive() && !sourceFrame_.empty() && last > first &&
                             settings_.sourceRate > 0);
}

void MainWindow::takeStillFrame() {
    if (runActive() || settings_.sourcePath.empty() || settings_.sourceRate <= 0) return;
    const int frame = stillSlider_->value();
    // The slider counts frames and the reader takes milliseconds: frame 90 at 25 frames a second
    // is 3600 ms.
    const double ms = frame * 1000.0 / settings_.sourceRate;
    cv::Mat picture;
    // The frame is read into a local image, so a failed read leaves the stored frame, the panes
    // and the time label as they were.
    if (!sourceFrameAt(settings_.sourcePath, ms, picture)) return;
    sourceFrame_ = picture;
    {
        std::lock_guard lock(panes_.mutex);
        panes_.input.setTo(cv::Scalar::all(0));
        showInPane(sourceFrame_, panes_.input, settings_.inputFit);
    }
    stillTime_->setText(stillTimeText(frame, settings_.sourceRate));
    rebinariseStill();
}

void MainWindow::chooseSource() {
    const QString path = chooseSourceFile ? chooseSourceFile() : QString();
    if (path.isEmpty()) {
        // A cancelled chooser changes nothing in the record; its values are put back into the
        // controls.
        writeControls();
        return;
    }
    folders_.source = QFileInfo(path).absolutePath();
    openSource(path);
}

void MainWindow::openSource(const QString& path) {
    cv::Mat first;
    // On failure only the message is shown: the recent list, the panes and the buttons are left
    // alone.
    if (!chooseSourcePath(settings_, path.toStdString(), &first)) {
        showMessage(uiText(kOpenErrorMessage), QMessageBox::Critical);
        return;
    }
    rememberSource(path);
    // Reads the fit, the frame range and the rate from the record, so it has to follow
    // chooseSourcePath.
    showPaneImage(first);
    enable(DlgItem::SourcePreviewButton, settings_.sourcePreviewEnabled);
    enable(DlgItem::StartButton, settings_.startEnabled);
    writeControls();
}

void MainWindow::chooseOutput() {
    const QString path = chooseOutputFile ? chooseOutputFile() : QString();
    if (path.isEmpty()) {
        writeControls();
        return;
    }
    takeOutputPath(path);
}

void MainWindow::takeOutputPath(const QString& path) {
    folders_.output = QFileInfo(path).absolutePath();
    chooseOutputPath(settings_, path.toStdString());
    enable(DlgItem::OutputPreviewButton, settings_.outputPreviewEnabled);
    writeControls();
}

void MainWindow::toggleModify() {
    if (!modifyAllowed(settings_)) {
        // The click has already flipped the box, so the record's state is put back before the
        // message appears.
        writeControls();
        showMessage(uiText(kNoSourceMessage), QMessageBox::Warning);
        return;
    }
    // Brings the box's new state into the record, from which applyModify works.
    readControls();
    cv::Mat first;
    const bool reloaded = applyModify(settings_, &first);
    enableModifyGroup(settings_.rangeEditsEnabled);
    // The panes are redrawn only when applyModify has delivered a frame; otherwise the picture
    // stays as it is.
    if (reloaded) {
        showPaneImage(first);
        writeControls();
    }
}
