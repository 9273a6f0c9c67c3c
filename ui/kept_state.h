#pragma once
// What the window keeps between starts in the user's config folder: its last
// settings (a settings file, last-settings.ini), and in folders.ini the
// folders its file choosers last chose in, the last ten sources and whether
// the panel lights a 1 bit. glyphex --fresh neither reads nor keeps them.
#include <QString>

class MainWindow;

// $XDG_CONFIG_HOME/glyphex, or ~/.config/glyphex when it is not set.
QString keptStateFolder();

// Brings back what keepState kept in folder; what is missing stays as it is.
void restoreKeptState(MainWindow& dialog, const QString& folder);

// Keeps the window's settings and folders in folder, making it when needed.
void keepState(MainWindow& dialog, const QString& folder);
