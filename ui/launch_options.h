#pragma once
// The window's command line: glyphex [FILE], --help and --version.
#include <QString>
#include <QStringList>
#include <optional>

struct LaunchOptions {
    QString source;               // absolute; empty when none was named
    bool fresh = false;           // --fresh: neither load nor keep the last settings
    std::optional<int> exitCode;  // set when the program ends without a window
};

// Reads arguments (the program's name first); help and version go to stdout,
// a mistake to stderr with exit code 2.
LaunchOptions readLaunchOptions(const QStringList& arguments);
