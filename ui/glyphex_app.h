#pragma once
// The application: names itself after its program file, runs the main window
// modally, and ends when that window closes.
#include <QApplication>

#include "core/convert_job.h"

class CGlyphexApp : public QApplication {
    Q_OBJECT
public:
    CGlyphexApp(int& argc, char** argv);
    // Runs the main window over the program's job; returns the exit code.
    int initInstance(ConvertJob& job);
};
