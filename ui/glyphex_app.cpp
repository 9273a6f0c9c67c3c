#include "ui/glyphex_app.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>

#include "ui/glyphex_dlg.h"

CGlyphexApp::CGlyphexApp(int& argc, char** argv) : QApplication(argc, argv) {
    // Every message box carries this name as its title.
    setApplicationName(QFileInfo(applicationFilePath()).completeBaseName());
    setApplicationVersion(QStringLiteral(GLYPHEX_VERSION));
    setDesktopFileName(QStringLiteral("glyphex"));
}

int CGlyphexApp::initInstance(ConvertJob& job) {
    CGlyphexDlg dialog(job);
    // The last settings come back unless the window is asked to start fresh.
    const bool fresh = arguments().contains(QStringLiteral("--fresh"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString last = folder + QStringLiteral("/last-settings.ini");
    if (!fresh && QFileInfo::exists(last)) dialog.loadSettingsFrom(last);
    dialog.exec();
    if (!fresh && QDir().mkpath(folder)) dialog.saveLastSettings(last);
    // The dialog joins its run and gives up its pane images as it goes.
    return 0;
}
