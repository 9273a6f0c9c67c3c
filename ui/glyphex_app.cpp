#include "ui/glyphex_app.h"

#include <QFileInfo>
#include <QTimer>

#include "ui/main_window.h"
#include "ui/kept_state.h"
#include "ui/launch_options.h"
#include "ui/ui_language.h"

CGlyphexApp::CGlyphexApp(int& argc, char** argv) : QApplication(argc, argv) {
    // Every message box carries this name as its title.
    setApplicationName(QFileInfo(applicationFilePath()).completeBaseName());
    setApplicationVersion(QStringLiteral(GLYPHEX_VERSION));
    setDesktopFileName(QStringLiteral("glyphex"));
}

int CGlyphexApp::initInstance(ConvertJob& job) {
    const LaunchOptions launch = readLaunchOptions(arguments());
    if (launch.exitCode) return *launch.exitCode;
    // Before the window exists: its texts are looked up as they are made.
    applyUiLanguage(launch.language);
    MainWindow dialog(job);
    // The last settings and folders come back unless the window is asked to start fresh.
    const QString folder = keptStateFolder();
    if (!launch.fresh) restoreKeptState(dialog, folder);
    // Once the window shows, so a source that does not open is told over it.
    if (!launch.source.isEmpty())
        QTimer::singleShot(0, &dialog, [&dialog, &launch] { dialog.openSource(launch.source); });
    dialog.exec();
    if (!launch.fresh) keepState(dialog, folder);
    // The dialog joins its run and gives up its pane images as it goes.
    return 0;
}
