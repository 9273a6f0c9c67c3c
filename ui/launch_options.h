#pragma once
// The window's command line: glyphex [FILE], --lang, --fresh, --help and --version.
#include <QString>
#include <QStringList>
#include <optional>

#include "ui/ui_language.h"

struct LaunchOptions {
    QString source;                          // absolute; empty when none was named
    bool fresh = false;                      // --fresh: neither load nor keep the last settings
    UiLanguage language = UiLanguage::Auto;  // --lang en|zh, else the user's locale
    std::optional<int> exitCode;             // set when the program ends without a window
};

// Reads arguments (the program's name first); help and version go to stdout,
// a mistake to stderr with exit code 2.
LaunchOptions readLaunchOptions(const QStringList& arguments);

// --help or --version among arguments that read: printed, and the exit code;
// otherwise nothing is printed and nothing returned.
std::optional<int> answerWithoutWindow(const QStringList& arguments);
