#include "core/convert_job.h"
#include "core/platform/frame_memory.h"
#include "ui/glyphex_app.h"

int main(int argc, char* argv[]) {
    returnFreedFramesToTheSystem();
    CGlyphexApp app(argc, argv);
    // The window's one job, shared with the run threads it starts.
    ConvertJob job;
    return app.initInstance(job);
}
