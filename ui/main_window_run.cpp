// Starting, continuing, pausing, stepping and stopping runs, and showing their
// progress.
#include <sys/stat.h>

#include <QSlider>
#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

#include "core/fill_job.h"
#include "core/settings_rules.h"
#include "core/source_check.h"
#include "ui/main_window.h"
#include "ui/ui_texts.h"

namespace {

// Controls a run from the window's side. onStart and onPreview check the settings, fill job_ and
// call startRun, which executes runEntry on runThread_; from then on pausing, stepping, continuing
// and stopping are flags set in job_. onStart disables the control groups, and onStop or a refused
// start enables them again. The outputs written so far are remembered with their source and file
// stamp, which lets confirmOverwrite pass a repeated run without asking.
constexpr DlgItem kSourceGroup[] = {DlgItem::SourcePathEdit, DlgItem::SourceOpenButton,
                                    DlgItem::ModifyCheck};
constexpr DlgItem kModifyGroup[] = {
    DlgItem::SourceRateEdit, DlgItem::StartTimeEdit, DlgItem::EndTimeEdit,   DlgItem::CropXEdit,
    DlgItem::CropYEdit,      DlgItem::CropWidthEdit, DlgItem::CropHeightEdit};
constexpr DlgItem kOutputGroup[] = {
    DlgItem::OutputPathEdit, DlgItem::OutputOpenButton, DlgItem::RulesButton,
    DlgItem::RuleCodeEdit,   DlgItem::AppendCheck,      DlgItem::OutputRateEdit,
    DlgItem::OutWidthEdit,   DlgItem::OutHeightEdit,    DlgItem::InvertCheck};

constexpr int kProgressPeriodMs = 100;

// One key per file, however its path was typed (a source's too).
QString outputKey(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    // A file that does not exist yet has no canonical path, and Qt returns an empty string; its
    // absolute path serves as the key then.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// The status line is fixed to the byte; only its leading word is translated.
QString shownStatus(const QString& status) {
    for (const char* prefix : {kPreviewingPrefix, kConvertingPrefix}) {
        const QString source = QString::fromUtf8(prefix);
        if (status.startsWith(source)) return uiText(prefix) + status.mid(source.size());
    }
    return status;
}

}  // namespace

void MainWindow::enable(DlgItem id, bool on) {
    if (QWidget* w = control(id)) w->setEnabled(on);
}

void MainWindow::enableSourceGroup(bool on) {
    for (DlgItem id : kSourceGroup) enable(id, on);
    if (on) {
        // Enabling is left to updateStillSlider, while disabling needs no further condition.
        updateStillSlider();
    } else {
        stillSlider_->setEnabled(false);
    }
}

void MainWindow::enableModifyGroup(bool on) {
    for (DlgItem id : kModifyGroup) enable(id, on);
}

void MainWindow::enableOutputGroup(bool on) {
    for (DlgItem id : kOutputGroup) enable(id, on);
}

// Device and inode tell a replaced file, size and time one changed in place. The time is in
// nanoseconds: 1 s and 5 ns give 1000000005. A file that cannot be examined gets a default stamp.
MainWindow::FileStamp MainWindow::stampOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino),
            static_cast<qint64>(st.st_size),
            static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void MainWindow::rememberWrittenOutput() {
    // The keys are those saved when the run began, as the paths in settings_ may have changed
    // since. The stamp is taken now, so the file must be complete; a later write would make the
    // next run ask.
    writtenOutputs_.insert(runOutput_, {runSource_, stampOf(runOutput_)});
}

bool MainWindow::confirmOverwrite() {
    const QFileInfo target(QString::fromStdString(settings_.outputPath));
    // Devices and pipes are written, not replaced; a new file loses nothing.
    if (!target.exists() || !target.isFile()) return true;
    // Only a run over its own output goes on without asking: the frames of
    // another source, or of another writer since, are someone's to keep.
    const QString key = outputKey(settings_.outputPath);
    const auto written = writtenOutputs_.constFind(key);
    // All three must hold: this window wrote the file, from the same source, and nothing has
    // changed it since.
    if (written != writtenOutputs_.constEnd() &&
        written->source == outputKey(settings_.sourcePath) && written->stamp == stampOf(key))
        return true;
    const OverwriteAnswer answer = askOverwrite ? askOverwrite(target.absoluteFilePath(),
                                                               settings_.append)
                                                : OverwriteAnswer::Cancel;
    if (answer == OverwriteAnswer::Cancel) return false;
    // The answer replaces the append setting both ways, so onStart must choose the run mode after
    // this call.
    settings_.append = answer == OverwriteAnswer::Append;
    writeControls();
    return true;
}

bool MainWindow::refuseBySettings() {
    if (runRefusal(settings_)) {
        // One refusal so far: a rate not above zero.
        showMessage(uiText(kZeroRateMessage), QMessageBox::Warning);
        return true;
    }
    return false;
}

void MainWindow::onStart() {
    readControls();
    // A mode other than Idle means that a run exists already, so the button continues it and no
    // new one is started. A step still waiting is dropped.
    if (job_.mode != RunMode::Idle) {  // "继续"
        job_.setFlag(job_.paused, false);
        job_.setFlag(job_.stepRequested, false);
        job_.setFlag(job_.resumeRequested, true);
        return;
    }
    // Runs never overlap: a run that is still ending has its thread alive.
    if (runActive()) return;

    enable(DlgItem::SourcePreviewButton, false);
    enableSourceGroup(false);
    enableModifyGroup(false);
    // The two restore functions undo the disabling in stages: this one the source side, restoreAll
    // the output side and the preview button too.
    const auto restoreSource = [this] {
        enableSourceGroup(true);
        enableModifyGroup(settings_.cropEnabled);
    };
    if (settings_.sourcePath.empty()) {
        showMessage(uiText(kNoSourceChosenMessage), QMessageBox::Warning);
        restoreSource();
        return;
    }
    if (!checkSource(settings_.sourcePath).ok()) {
        showMessage(uiText(kSourceErrorMessage), QMessageBox::Critical);
        restoreSource();
        return;
    }

    enable(DlgItem::OutputPreviewButton, false);
    enableOutputGroup(false);
    const auto restoreAll = [this, restoreSource] {
        enable(DlgItem::SourcePreviewButton, true);
        restoreSource();
        enableOutputGroup(true);
    };
    if (settings_.outputPath.empty()) {
        showMessage(uiText(kNoOutputChosenMessage), QMessageBox::Warning);
        restoreAll();
        return;
    }

    readControls();
    if (refuseBySettings() || !confirmOverwrite()) {
        restoreAll();
        return;
    }
    // Kept apart from settings_ for rememberWrittenOutput, which needs the paths this run began
    // with.
    runOutput_ = outputKey(settings_.outputPath);
    runSource_ = outputKey(settings_.sourcePath);
    // onStop leaves the stop flag set, so it has to be cleared before the thread starts, or the
    // new run would find itself already stopped.
    job_.setFlag(job_.stop, false);
    job_.setFlag(job_.paused, false);
    job_.mode = settings_.append ? RunMode::ConvertAppend : RunMode::ConvertNew;
    fillJob(settings_, job_);
    progressTimer_.start(kProgressPeriodMs);
    startRun();
}

void MainWindow::onPreview() {
    // The button stays enabled until the run's encode thread disables it; a
    // second click meanwhile must not start a second run over the first.
    if (runActive()) return;
    readControls();
    if (refuseBySettings()) return;
    job_.mode = RunMode::Preview;
    job_.setFlag(job_.stop, false);
    job_.setFlag(job_.paused, false);
    fillJob(settings_, job_);
    // Output size and rate cannot change during a preview; Stop enables them.
    enable(DlgItem::OutWidthEdit, false);
    enable(DlgItem::OutHeightEdit, false);
    enable(DlgItem::OutputRateEdit, false);
    startRun();
    progressTimer_.start(kProgressPeriodMs);
}

void MainWindow::startRun() {
    // A playback and a run both draw into the result pane, so the playback ends first.
    stopPlayback();
    stopAsked_ = false;
    runThread_.start([this] { runEntry(job_); });
}

void MainWindow::onPauseStep() {
    // The first press pauses, and further presses while paused ask for a step; onStart is what
    // continues.
    if (job_.paused) {
        job_.setFlag(job_.stepRequested, true);
    } else {
        job_.setFlag(job_.paused, true);
    }
}

void MainWindow::onStop() {
    // A playback takes the press for itself, and job_ is left untouched.
    if (stopPlayback()) return;
    if (runActive()) stopAsked_ = true;
    // The pause is lifted along with the stop request, so that the job is not left marked as
    // paused.
    job_.setFlag(job_.paused, false);
    job_.setFlag(job_.stop, true);
    enable(DlgItem::SourcePreviewButton, true);
    enableSourceGroup(true);
    enableModifyGroup(settings_.cropEnabled);
    enableOutputGroup(true);
    progressTimer_.stop();
    // The bar jumps to the end position. endOut is unsigned and may exceed an int, so it is held
    // to 2147483647.
    progressPos_ = static_cast<int>(std::min<uint32_t>(job_.endOut, 0x7FFFFFFF));
    applyProgress();
}

void MainWindow::refreshProgress() {
    showStatus(shownStatus(QString::fromStdString(runStatus_.load())));
    if (job_.running) {
        // Widening startOut first makes the sum 64 bits wide: 4000000000 + 500000000 would wrap in
        // 32 bits, but here gives 4500000000 and is then cut to 2147483647.
        const uint64_t pos = uint64_t{job_.startOut} + job_.outputCount;
        progressPos_ = static_cast<int>(std::min<uint64_t>(pos, 0x7FFFFFFF));
        applyProgress();
        // During a preview a crop drag still pending is passed on by refilling the job while it
        // runs, so the preview can follow the mouse; a conversion is not refilled here.
        if ((settings_.drag.cropPending || settings_.drag.panPending) &&
            job_.mode == RunMode::Preview && settings_.cropEnabled) {
            fillJob(settings_, job_);
        }
    }
    writeControls();
}
