#include "core/convert_job.h"
#include "ui/glyphex_app.h"

int main(int argc, char* argv[]) {
    CGlyphexApp app(argc, argv);
    // The window's one job, shared with the run threads it starts.
    ConvertJob job;
    return app.initInstance(job);
}
