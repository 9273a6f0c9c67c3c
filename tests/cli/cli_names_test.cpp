/*
 * Checks the names the program takes on its command line: output extensions, commands, and the
 * algorithms its shell completion offers. The first two tests run the program through the fixture
 * and judge its exit status and messages. The completion test runs the script in bash and compares
 * what it offers with the algorithm table linked into the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/binarise.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/clip_fixture.h"

namespace {

using clitest::CliTest;
using clitest::Result;

TEST_F(CliTest, AnOutputTypeIsKnownOrAskedFor) {
    struct Case {
        const char* name;
        const char* args;
        int status;
    };
    // The last extension decides: frames.bin.bak is refused although .bin is in its name. Letter
    // case does not matter, and --format lets an unknown extension through.
    const Case cases[] = {
        {"frames.txt", "", 2},
        {"frames.png", "", 2},
        {"frames.bin.bak", "", 2},
        {"frames.txt", "--format bin", 0},
        {"frames.txt", "--format c", 0},
        {"frames.BIN", "", 0},
        {"frames.H", "", 0},
        {"frames", "", 0},  // no extension: raw frames
    };
    for (const auto& c : cases) {
        const std::string out = dir.file(c.name);
        // frames.txt serves three cases, so a file left by one must not count as output of
        // another.
        std::filesystem::remove(out);
        const Result r = cli("convert " + clip + " -o " + out + " --size 16x8 " + c.args);
        EXPECT_EQ(r.status, c.status) << c.name << " " << c.args << ": " << r.err;
        if (c.status == 0) continue;
        for (const char* named : {"bin", "c", "bmp", "h", "--format"})
            EXPECT_NE(r.err.find(named), std::string::npos) << named << ": " << r.err;
        // One newline in all: the refusal is a single line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
    }
}

TEST_F(CliTest, AnUnknownCommandIsNamed) {
    for (const char* command : {"convrt", "frobnicate"}) {
        const Result r = cli(std::string(command) + " " + clip + " -o x.bin");
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_NE(r.err.find(std::string("\"") + command + "\""), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("convert, probe"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// The completion asks the program for the names, so a new algorithm needs
// nothing there.
TEST_F(CliTest, TheCompletionOffersTheAlgorithmsOfTheTable) {
    const std::string script = dir.file("complete.sh"), out = dir.file("offered");
    // Counting from 0, cword=3 is the empty word after --algorithm, the one being completed. The
    // stream is a temporary, so the script is flushed and closed before bash reads it.
    std::ofstream(script) << "_init_completion() { words=(" << clitest::quote(GLYPHEX_CLI_PATH)
                          << " convert --algorithm ''); cword=3; cur=''; prev=--algorithm; }\n"
                          << "complete() { :; }\n"
                          << "source " << clitest::quote(GLYPHEX_COMPLETION_PATH) << "\n"
                          << "_glyphex_cli\n"
                          << "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    ASSERT_EQ(std::system(("bash " + script + " >" + out + " </dev/null").c_str()), 0);
    std::vector<std::string> offered;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) offered.push_back(line);
    std::vector<std::string> table;
    for (int i = 0; i < algorithmCount(); ++i)
        table.emplace_back(algorithmOf(static_cast<BinariseAlgorithm>(i)).name);
    // Sorting makes the order irrelevant, while a missing, extra or repeated name still fails.
    std::sort(offered.begin(), offered.end());
    std::sort(table.begin(), table.end());
    EXPECT_EQ(offered, table);
}

}  // namespace
