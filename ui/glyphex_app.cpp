#include "ui/glyphex_app.h"

#include <QFileInfo>
#include <QIcon>

#include "ui/glyphex_dlg.h"

CGlyphexApp::CGlyphexApp(int& argc, char** argv) : QApplication(argc, argv) {
    // Every message box carries this name as its title.
    setApplicationName(QFileInfo(applicationFilePath()).completeBaseName());
    setApplicationVersion(QStringLiteral(GLYPHEX_VERSION));
    setDesktopFileName(QStringLiteral("glyphex"));
}

int CGlyphexApp::initInstance(ConvertJob& job) {
    CGlyphexDlg dialog(job);
    dialog.exec();
    // The dialog joins its run and gives up its pane images as it goes.
    return 0;
}
