#include "core/convert_job.h"
#include "ui/glyphex_app.h"

int main(int argc, char* argv[]) {
    CGlyphexApp app(argc, argv);
    return app.initInstance(globalJob());
}
