#include <QCoreApplication>
#include <csignal>

#include "core/convert_job.h"
#include "core/platform/frame_memory.h"
#include "ui/glyphex_app.h"
#include "ui/launch_options.h"

int main(int argc, char* argv[]) {
    returnFreedFramesToTheSystem();
    // A pipe chosen as the output whose reader goes would end the window;
    // the write fails instead, and the run says so.
    std::signal(SIGPIPE, SIG_IGN);
    // --help and --version need no display: answered before the window's
    // application looks for one. Anything else, Qt's own options included,
    // is read once that application has taken them out.
    {
        QCoreApplication plain(argc, argv);
        if (const auto code = answerWithoutWindow(plain.arguments())) return *code;
    }
    CGlyphexApp app(argc, argv);
    // The window's one job, shared with the run threads it starts.
    ConvertJob job;
    return app.initInstance(job);
}
