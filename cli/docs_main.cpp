// Writes glyphex-cli's man page (from its template) or its bash completion,
// from the options themselves; the build runs it.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/cli_docs.h"
#include "cli/cli_options.h"

// Builds the whole text in memory before opening the output, so a wrong argument count or an
// unreadable template leaves that file untouched. Exit code 2 means wrong usage, 1 a file that
// could not be read or written.
int main(int argc, char* argv[]) {
    const std::string what = argc > 1 ? argv[1] : "";
    CliOptions o;
    const auto app = makeCommandLine(o);
    std::string text;
    if (what == "man" && argc == 4) {
        std::ifstream in(argv[2], std::ios::binary);
        std::stringstream page;
        page << in.rdbuf();
        // Tests in rather than page: an empty template sets the fail bit on page alone and so
        // still passes.
        if (!in) {
            std::fprintf(stderr, "glyphex-cli-docs: cannot read %s\n", argv[2]);
            return 1;
        }
        text = manPage(*app, page.str());
    } else if (what == "bash" && argc == 3) {
        text = bashCompletion(*app);
    } else {
        std::fprintf(stderr, "usage: glyphex-cli-docs man TEMPLATE OUT | bash OUT\n");
        return 2;
    }
    const char* out = argv[argc - 1];
    std::ofstream file(out, std::ios::binary);
    file << text;
    // A failed open or write leaves the stream in error, so one test after the flush covers both.
    if (!file.flush()) {
        std::fprintf(stderr, "glyphex-cli-docs: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
