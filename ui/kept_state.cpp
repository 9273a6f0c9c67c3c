#include "ui/kept_state.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "core/settings_file.h"
#include "ui/main_window.h"
#include "ui/ui_texts.h"

namespace {

QString settingsPath(const QString& folder) {
    return folder + QStringLiteral("/last-settings.ini");
}
QString foldersPath(const QString& folder) { return folder + QStringLiteral("/folders.ini"); }

struct FolderKey {
    const char* key;
    QString DialogFolders::*member;
};
constexpr FolderKey kFolderKeys[] = {
    {"folders/source", &DialogFolders::source},
    {"folders/output", &DialogFolders::output},
    {"folders/settings", &DialogFolders::settings},
};

}  // namespace

QString keptStateFolder() {
    // Named, not taken from the program's name, so a renamed binary finds the same folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/glyphex");
}

void restoreKeptState(MainWindow& dialog, const QString& folder) {
    const QString settings = settingsPath(folder);
    if (QFileInfo::exists(settings)) {
        // Starting from the defaults without a word would look like lost settings.
        const SettingsFileOutcome outcome = dialog.loadSettingsFrom(settings, true);
        if (outcome.error != SettingsFileError::None && dialog.showMessage)
            dialog.showMessage(uiText(kRememberedSettingsMessage)
                                   .arg(QDir::toNativeSeparators(settings),
                                        settingsRefusalMessage(outcome)),
                               QMessageBox::Warning);
    }
    const QSettings kept(foldersPath(folder), QSettings::IniFormat);
    for (const FolderKey& k : kFolderKeys) {
        const QString path = kept.value(QLatin1String(k.key)).toString();
        // A folder since removed would open the chooser somewhere arbitrary.
        if (!path.isEmpty() && QFileInfo(path).isDir()) dialog.folders().*k.member = path;
    }
    // Sources since removed stay in the list: a drive may come back.
    dialog.setRecentSources(kept.value(QStringLiteral("recent/sources")).toStringList());
    dialog.setPanelOneLit(kept.value(QStringLiteral("panel/one-lit"), false).toBool());
}

void keepState(MainWindow& dialog, const QString& folder) {
    if (!QDir().mkpath(folder)) return;
    dialog.saveLastSettings(settingsPath(folder));
    QSettings kept(foldersPath(folder), QSettings::IniFormat);
    for (const FolderKey& k : kFolderKeys) {
        const QString& path = dialog.folders().*k.member;
        if (!path.isEmpty()) kept.setValue(QLatin1String(k.key), path);
    }
    kept.setValue(QStringLiteral("recent/sources"), dialog.recentSources());
    kept.setValue(QStringLiteral("panel/one-lit"), dialog.panelOneLit());
}
