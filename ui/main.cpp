#include <csignal>

#include "core/convert_job.h"
#include "core/platform/frame_memory.h"
#include "ui/glyphex_app.h"

int main(int argc, char* argv[]) {
    returnFreedFramesToTheSystem();
    // A pipe chosen as the output whose reader goes would end the window;
    // the write fails instead, and the run says so.
    std::signal(SIGPIPE, SIG_IGN);
    CGlyphexApp app(argc, argv);
    // The window's one job, shared with the run threads it starts.
    ConvertJob job;
    return app.initInstance(job);
}
