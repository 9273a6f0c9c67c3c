// "保存设置" and "载入设置": the conversion settings to and from a settings
// file the command line reads too (core/settings_file.h).
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <vector>

#include "core/settings_file.h"
#include "core/source_choice.h"
#include "ui/main_window.h"
#include "ui/ui_texts.h"

namespace {

QString refusalMessage(const SettingsFileOutcome& outcome) {
    switch (outcome.error) {
        case SettingsFileError::NotOurs:
            return uiText(kSettingsNotOursMessage);
        case SettingsFileError::Newer:
            return uiText(kSettingsNewerMessage).arg(outcome.version).arg(kSettingsFileVersion);
        case SettingsFileError::Damaged:
            return uiText(kSettingsDamagedMessage).arg(outcome.line);
        case SettingsFileError::Unwritable:
            return uiText(kSettingsUnwritableMessage);
        case SettingsFileError::None:
        case SettingsFileError::Unreadable:
        case SettingsFileError::NotAFile:
        case SettingsFileError::TooLarge:
            break;
    }
    return uiText(kSettingsUnreadableMessage);
}

}  // namespace

QString settingsRefusalMessage(const SettingsFileOutcome& outcome) {
    return refusalMessage(outcome);
}

void MainWindow::saveSettingsFile() {
    if (!readControls()) return;
    const QString path = chooseSettingsToSave ? chooseSettingsToSave() : QString();
    if (path.isEmpty()) return;
    folders_.settings = QFileInfo(path).absolutePath();
    const SettingsFileOutcome outcome = writeSettingsFile(path.toStdString(), settings_);
    if (outcome.error != SettingsFileError::None)
        showMessage(refusalMessage(outcome), QMessageBox::Critical);
}

void MainWindow::loadSettingsFile() {
    // A run holds its settings in the job; changing the source under it would not.
    if (job_.running) {
        showMessage(uiText(kSettingsDuringRunMessage), QMessageBox::Warning);
        return;
    }
    const QString path = chooseSettingsToLoad ? chooseSettingsToLoad() : QString();
    if (path.isEmpty() || !readControls()) return;
    folders_.settings = QFileInfo(path).absolutePath();
    const SettingsFileOutcome outcome = loadSettingsFrom(path);
    if (outcome.error != SettingsFileError::None)
        showMessage(refusalMessage(outcome), QMessageBox::Warning);
}

void MainWindow::saveLastSettings(const QString& path) {
    if (readControls()) writeSettingsFile(path.toStdString(), settings_);
}

SettingsFileOutcome MainWindow::loadSettingsFrom(const QString& path, bool ownFile) {
    const std::string file = path.toStdString();
    WindowSettings trial = settings_;
    std::vector<std::string> keys;
    const SettingsFileOutcome outcome = readSettingsFile(file, trial, &keys);
    if (outcome.error != SettingsFileError::None) return outcome;
    const auto named = [&keys](const char* key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    // A relative path in the file is its folder's.
    if (named("source")) trial.sourcePath = pathBesideSettings(file, trial.sourcePath);
    if (named("output")) trial.outputPath = pathBesideSettings(file, trial.outputPath);
    // A file from someone else may name an output out of its own folder only
    // to make it new: one there already is the user's, which the window keeps.
    std::optional<std::string> refused;
    if (!ownFile && named("output") && !trial.outputPath.empty() &&
        outOfSettingsFolder(file, trial.outputPath))
        refused = takenOutputName(trial.outputPath, trial.outputType);

    // The file's source is opened first, so its range and crop are held to it
    // as typed ones are; one that does not open leaves the current source.
    const std::string currentSource = settings_.sourcePath;
    const std::string keptOutput = settings_.outputPath, keptType = settings_.outputType;
    const bool keptAppend = settings_.append;
    cv::Mat first;
    bool opened = false;
    if (!trial.sourcePath.empty() && trial.sourcePath != currentSource) {
        opened = chooseSourcePath(settings_, trial.sourcePath, &first);
        if (!opened) showMessage(uiText(kOpenErrorMessage), QMessageBox::Critical);
    }
    if (!trial.outputPath.empty() && !refused) chooseOutputPath(settings_, trial.outputPath);
    readSettingsFile(file, settings_);
    if (named("source")) settings_.sourcePath = trial.sourcePath;
    if (named("output")) settings_.outputPath = trial.outputPath;
    if (!trial.sourcePath.empty() && trial.sourcePath != currentSource && !opened)
        settings_.sourcePath = currentSource;
    if (refused) {
        settings_.outputPath = keptOutput;
        settings_.outputType = keptType;
        settings_.append = keptAppend;
    }
    // The range and crop edits follow "修改" once there is a source to crop.
    settings_.rangeEditsEnabled = settings_.cropEnabled && settings_.sourceWidth > 0;
    enableModifyGroup(settings_.rangeEditsEnabled);
    applySliderState();
    rebuildRuleCode();
    enable(DlgItem::SourcePreviewButton, settings_.sourcePreviewEnabled);
    enable(DlgItem::StartButton, settings_.startEnabled);
    enable(DlgItem::OutputPreviewButton, settings_.outputPreviewEnabled);
    if (opened) showPaneImage(first);
    writeControls();
    fillOrRebinarise();
    if (refused)
        showMessage(uiText(kSettingsOutputOutsideMessage)
                        .arg(QDir::toNativeSeparators(QString::fromStdString(*refused))),
                    QMessageBox::Warning);
    return outcome;
}
