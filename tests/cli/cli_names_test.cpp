/*
 * Checks how the program treats names: output extensions, commands, arrays, header guards, player
 * folders and options. The tests run it through the fixture's cli, then judge the exit status, the
 * error text and the files left in the scratch folder; a refusal is expected to end with status 2.
 * Some go on to give results to other tools, with bash running the completion and gcc compiling
 * the headers. The last two compare the options in the --help texts with the man page and the
 * docs, and both rely on helpOptions for a sorted list without duplicates. GoogleTest builds a new
 * fixture for each test, so no files carry over between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/binarise.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/clip_fixture.h"

namespace {

using clitest::CliTest;
using clitest::quote;
using clitest::Result;

TEST_F(CliTest, AnOutputTypeIsKnownOrAskedFor) {
    struct Case {
        const char* name;
        const char* args;
        int status;
    };
    // The last extension decides, so frames.bin.bak is refused although it contains .bin, and case
    // does not matter. An explicit --format makes up for an extension that says nothing.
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
        // Several rows share frames.txt, and some of them write it. Removing it first keeps the
        // check for a missing file independent of the order of the rows.
        std::filesystem::remove(out);
        const Result r = cli("convert " + clip + " -o " + out + " --size 16x8 " + c.args);
        EXPECT_EQ(r.status, c.status) << c.name << " " << c.args << ": " << r.err;
        if (c.status == 0) continue;
        for (const char* named : {"bin", "c", "bmp", "h", "--format"})
            EXPECT_NE(r.err.find(named), std::string::npos) << named << ": " << r.err;
        // One newline means that the whole explanation fits on one line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
    }
}

TEST_F(CliTest, AnUnknownCommandIsNamed) {
    // One near miss of a real command and one word unlike any of them; both get the same answer.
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
    // Stands in for an interactive shell: the stub of _init_completion sets the variables as if
    // Tab were pressed after "convert --algorithm ", with the empty word at index 3 being
    // completed. The stub of complete lets the sourced file register itself without effect. Both
    // must be defined before the source line. The temporary stream closes at the end of the
    // statement, so the script is on disk before bash reads it.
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
    // Order is not part of the promise, so both lists are sorted. A missing, extra or repeated
    // name still makes them differ.
    std::sort(offered.begin(), offered.end());
    std::sort(table.begin(), table.end());
    EXPECT_EQ(offered, table);
}

// A name that would clash with what the text is compiled beside is refused
// with the reason, before anything is written; one taken from the file's stem
// is renamed instead.
TEST_F(CliTest, ANameThatWouldClashIsRefusedBeforeWriting) {
    struct Case {
        const char* file;
        const char* args;
        // Text the error must contain; it ties each refusal to its own reason, not just to status
        // 2.
        const char* said;  // nullptr: written
    };
    const Case cases[] = {
        {"x.h", "--name int8_t", "C library or the Arduino core"},
        {"x.c", "--name SIZE_MAX", "C library or the Arduino core"},
        {"x.h", "--name uint8", "UINT8_WIDTH"},
        {"x.h", "--compress --name glyphex_stream", "Glyphex's own"},
        {"x.h", "--preset lvgl-i1 --name lv_logo", "LVGL's own"},
        {"glyphex_stream.h", "--compress", "--no-decoder"},
        {"x.h", "--preset lvgl-i1 --compress", "LVGL draws no compressed stream"},
        {"x.h", "--preset lvgl-i1 --progmem", "LV_ATTRIBUTE_LARGE_CONST"},
        {"x.c", "--lvgl 9 --rule MHBH-LURD-M-N --c-layout frames", "--c-layout"},
        {"int8_t.h", "", nullptr},
        {"stream.h", "--compress", nullptr},
        {"glyphex_stream.h", "--compress --no-decoder", nullptr},
        {"x.h", "--preset lvgl-i1 --compress --lvgl none", nullptr},
    };
    for (const Case& c : cases) {
        // A new folder for each row, so that an empty one afterwards proves the refused run left
        // nothing, neither the named file nor one beside it.
        const fixture::TempDir out;
        const std::string path = out.file(c.file);
        const Result r = cli("convert " + clip + " -q --size 16x8 -o " + quote(path) + " " + c.args);
        if (!c.said) {
            EXPECT_EQ(r.status, 0) << c.file << " " << c.args << ": " << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 2) << c.file << " " << c.args;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.args << ": " << r.err;
        EXPECT_TRUE(std::filesystem::is_empty(out.root())) << c.args;
    }
}

// Two headers whose names differ only in case or punctuation, and one named
// like the decoder's, each keep their own guard: all included together, all
// arrays are there.
TEST_F(CliTest, EveryHeaderKeepsItsOwnGuard) {
    for (const char* file : {"walk-01.h", "Walk_01.h", "stream.h"}) {
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address.
        const std::string extra = file == std::string("stream.h") ? " --compress" : "";
        const Result r =
            cli("convert " + clip + " -q --size 16x8 -o " + quote(dir.file(file)) + extra);
        ASSERT_EQ(r.status, 0) << file << ": " << r.err;
    }
    const std::string client = dir.file("client.c");
    // Uses an element of each array. If two headers shared a guard, the second would be skipped,
    // its array would be undeclared and the compilation would fail. The quoted includes are found
    // because client.c lies in the same folder as the headers.
    std::ofstream(client) << "#include \"glyphex_stream.h\"\n#include \"walk-01.h\"\n"
                             "#include \"Walk_01.h\"\n#include \"stream.h\"\n"
                             "int main(void) { return walk_01[0] + Walk_01[0] + stream[0]; }\n";
    // Stops at the object file with -c, so no decoder has to be linked, and -Werror turns any
    // warning about the generated text into a failure.
    EXPECT_EQ(std::system(("gcc -std=c99 -Wall -Wextra -pedantic -Werror -c -o " +
                           quote(dir.file("client.o")) + " " + quote(client))
                              .c_str()),
              0);
}

// An appended array may not declare what the file holds already: its name,
// or a constant of it.
TEST_F(CliTest, AnAppendThatWouldDeclareAgainIsRefused) {
    const std::string out = dir.file("both.h");
    const std::string common = "convert " + clip + " -q --size 16x8 -o " + quote(out);
    ASSERT_EQ(cli(common + " --name clip").status, 0);
    const std::string before = fixture::readText(out);
    // Covers the array's own name, a spelling that differs only in case, and two names with the
    // form of its constants.
    for (const char* name : {"CLIP_WIDTH", "clip", "Clip", "CLIP_FRAME_COUNT"}) {
        const Result r = cli(common + " --append --name " + name);
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_NE(r.err.find("already holds"), std::string::npos) << name << ": " << r.err;
        // The file must keep its bytes after each refusal, which also means that every name is
        // tried against the same content.
        EXPECT_EQ(fixture::readText(out), before) << name;
    }
    // An unrelated name is accepted, so the refusals above come from the names and not from
    // --append itself.
    EXPECT_EQ(cli(common + " --append --name walk").status, 0);
}

// The IDE opens a sketch only from a folder it accepts the name of, and wants
// the .ino named after the folder, however the folder was spelt.
TEST_F(CliTest, APlayersFolderIsOneTheIdeOpens) {
    const std::string common = "convert " + quote(clip) + " -q --preset ssd1306-128x64 --player ";
    // The quotes carry the space to the program as part of one argument, so it is the program that
    // turns the folder down, and it must do so before creating it.
    const Result spaced = cli(common + quote(dir.file("my clip")));
    EXPECT_EQ(spaced.status, 2);
    EXPECT_NE(spaced.err.find("Arduino IDE"), std::string::npos) << spaced.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("my clip")));
    // The inner folder has to exist for the spelling walk/inner/.. to lead back to walk.
    std::filesystem::create_directories(dir.file("walk/inner"));
    for (const std::string& spelt : {dir.file("walk") + "/.", dir.file("walk/inner") + "/..",
                                     dir.file("walk") + "/"}) {
        // Removed each time, so that every spelling has to produce walk.ino again and cannot pass
        // on the file from the spelling before.
        std::filesystem::remove(dir.file("walk/walk.ino"));
        const Result r = cli(common + quote(spelt));
        ASSERT_EQ(r.status, 0) << spelt << ": " << r.err;
        EXPECT_TRUE(std::filesystem::exists(dir.file("walk/walk.ino"))) << spelt;
        EXPECT_TRUE(std::filesystem::exists(dir.file("walk/frames.h"))) << spelt;
    }
    // These are the names that come from taking the text after the last slash as it stands:
    // "walk/." would give "..ino" and "walk/" would give ".ino".
    EXPECT_FALSE(std::filesystem::exists(dir.file("walk/..ino")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("walk/.ino")));
}

// A named array says which pixel its 1 bits are, and view reads it: a header
// for an OLED shows as the preset would show it.
TEST_F(CliTest, ViewShowsAHeaderAsItsOneBitsAre) {
    struct Case {
        const char* preset;
        // Serves twice: as the word expected in the header's text and as the value given to
        // --set-bit.
        const char* setBit;
    };
    // One preset of each kind, so a view that assumed the same meaning for every header would fail
    // one of them.
    for (const Case& c : {Case{"ssd1306-128x32", "lit"}, Case{"pcd8544", "dark"}}) {
        const std::string header = dir.file(std::string(c.preset) + ".h");
        ASSERT_EQ(cli("convert " + clip + " -q --size 16x8 --preset " + c.preset + " -o " +
                      quote(header))
                      .status,
                  0);
        EXPECT_NE(fixture::readText(header).find(std::string("1 bits ") + c.setBit),
                  std::string::npos)
            << c.preset;
        // The first picture relies on what the header says, the second is told the meaning
        // outright. Equal bytes show that view took the right meaning from the header.
        const std::string read = dir.file("read.png"), told = dir.file("told.png");
        ASSERT_EQ(cli("view " + quote(header) + " -o " + quote(read)).status, 0);
        ASSERT_EQ(cli("view " + quote(header) + " --set-bit " + c.setBit + " -o " + quote(told))
                      .status,
                  0);
        EXPECT_EQ(fixture::readText(read), fixture::readText(told)) << c.preset;
    }
}

}  // namespace

namespace {

// Every option each command's --help lists, as "--name" or "-n".
std::vector<std::string> helpOptions(const std::string& help) {
    // Scans for dashes and keeps those that begin a word. In " -o, --set-bit" it takes "-o" and
    // "--set-bit"; the dash inside set-bit is consumed with the name, and one as in "re-run" is
    // passed over because a letter precedes it. A lone dash or a negative number is dropped, since
    // a letter must follow.
    std::vector<std::string> options;
    for (size_t at = 0; (at = help.find('-', at)) != std::string::npos;) {
        const bool starts = at == 0 || help[at - 1] == ' ' || help[at - 1] == ',';
        size_t end = at + 1;
        if (end < help.size() && help[end] == '-') ++end;
        const size_t nameStart = end;
        // The cast matters because isalnum is undefined for a negative char, which a byte outside
        // ASCII can be.
        while (end < help.size() && (std::isalnum(static_cast<unsigned char>(help[end])) ||
                                     (help[end] == '-' && end > nameStart)))
            ++end;
        if (starts && end > nameStart && std::isalpha(static_cast<unsigned char>(help[nameStart])))
            options.push_back(help.substr(at, end - at));
        // The end lies at least one past the dash, so the scan always moves on.
        at = end;
    }
    // unique drops only neighbouring duplicates, so the sort has to come first; the docs test also
    // needs this order for its binary search.
    std::sort(options.begin(), options.end());
    options.erase(std::unique(options.begin(), options.end()), options.end());
    return options;
}

}  // namespace

// The man page is made from the options at build time: every option a
// command's help offers is in it, under that command.
TEST_F(CliTest, TheManPageListsEveryOptionOfEveryCommand) {
    std::ifstream in(GLYPHEX_MAN_PATH);
    std::stringstream page;
    // Copies straight from the buffer and leaves the state of in alone, so the check on the next
    // line tells whether the file was opened.
    page << in.rdbuf();
    ASSERT_TRUE(in) << GLYPHEX_MAN_PATH;
    const std::string man = page.str();
    for (const char* command : {"convert", "probe", "view", "unpack"}) {
        const Result help = cli(std::string(command) + " --help");
        ASSERT_EQ(help.status, 0) << command;
        // For convert this gives ".SH CONVERT OPTIONS" and a newline.
        const std::string heading = ".SH " + [&] {
            std::string upper = command;
            for (char& c : upper) c = static_cast<char>(std::toupper(c));
            return upper;
        }() + " OPTIONS\n";
        const size_t from = man.find(heading);
        ASSERT_NE(from, std::string::npos) << heading;
        // Cuts the page from this heading to the next one. In the last section find returns npos,
        // and substr clamps the huge count to the end of the page.
        const std::string section = man.substr(from, man.find("\n.SH ", from + 1) - from);
        const std::vector<std::string> options = helpOptions(help.out);
        // With no options the loop below would check nothing and pass; --help alone is not enough
        // either.
        EXPECT_GT(options.size(), 1u) << command;
        for (std::string option : options) {
            if (option == "--help" || option == "-h") continue;
            std::string roff;
            // The page's source writes each dash as a backslash and a dash, so --set-bit is looked
            // for as \-\-set\-bit.
            for (const char c : option) roff += c == '-' ? "\\-" : std::string(1, c);
            EXPECT_NE(section.find(roff), std::string::npos)
                << command << " " << option << " is not in the man page";
        }
    }
}

// What README and the command line's docs tell a user to type exists: an
// option renamed or dropped fails here rather than in a user's script.
TEST_F(CliTest, EveryOptionTheDocsNameIsOneTheCommandsTake) {
    // The help of all four commands is joined, so an option in the docs passes if at least one
    // command lists it.
    std::string help;
    for (const char* command : {"convert", "probe", "view", "unpack"})
        help += cli(std::string(command) + " --help").out;
    const std::vector<std::string> known = helpOptions(help);
    for (const char* doc : {"README.md", "docs/command-line.md", "docs/formats.md"}) {
        std::ifstream in(std::string(GLYPHEX_SOURCE_DIR) + "/" + doc);
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_TRUE(in) << doc;
        const std::string t = text.str();
        int named = 0;
        // Only an option right after a backtick is looked at; one further inside a code span, as
        // in `convert --size`, is not.
        for (size_t at = 0; (at = t.find("`--", at)) != std::string::npos; ++at) {
            size_t end = at + 3;
            while (end < t.size() && (std::isalnum(static_cast<unsigned char>(t[end])) || t[end] == '-'))
                ++end;
            // Leaves out the backtick: for `--size 16x8` with the backtick at 0, end is 7 and the
            // six characters from 1 are --size.
            const std::string option = t.substr(at + 1, end - at - 1);
            // The window's own, which glyphex takes.
            if (option == "--lang") continue;
            ++named;
            EXPECT_TRUE(std::binary_search(known.begin(), known.end(), option))
                << doc << " names " << option << ", which no command takes";
        }
        // A doc in which the scan finds no option fails, so a change in how the docs mark options
        // cannot silently empty this test.
        EXPECT_GT(named, 0) << doc;
    }
}
