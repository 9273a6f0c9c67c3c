// convert --settings and --save-settings: a saved file converts to the same
// bytes, options on the command line win over it, and a refused file stops
// the run before anything is written.
#include <fstream>

#include "tests/cli/cli_fixture.h"

namespace clitest {
namespace {

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST_F(CliTest, SavedSettingsConvertToTheSameBytes) {
    struct Case {
        const char* options;
    };
    const Case cases[] = {
        {"--size 32x16"},
        {"--size 24x8 --rule MVBV-RULD-M-N --invert --algorithm threshold --threshold 90"},
        {"--size 16x16 --start 0.12 --end 0.36 --crop 4,2,40,30 --rate 10"},
        {"--size 20x12 --algorithm atkinson --hold 4 --gamma 1.5 --fit fit --bar-color white"},
        {"--size 16x8 --algorithm multi-threshold --gray 6 --no-mark --format c --name logo"},
    };
    for (const auto& c : cases) {
        const std::string first = dir.file("first.bin"), again = dir.file("again.bin");
        const std::string saved = dir.file("saved.ini");
        Result r = cli("convert -q " + quote(clip) + " -o " + quote(first) + " " + c.options +
                       " --save-settings " + quote(saved));
        ASSERT_EQ(r.status, 0) << c.options << "\n" << r.err;
        // The file names the source and output; only the output is moved.
        r = cli("convert -q --settings " + quote(saved) + " -o " + quote(again));
        ASSERT_EQ(r.status, 0) << c.options << "\n" << r.err << fixture::readText(saved);
        EXPECT_EQ(fixture::readText(again), fixture::readText(first)) << c.options << "\n"
                                                                      << fixture::readText(saved);
    }
}

TEST_F(CliTest, OptionsGivenWinOverTheSettingsFile) {
    const std::string saved = dir.file("saved.ini");
    writeText(saved, "glyphex-settings = 1\nsource = " + clip +
                         "\nwidth = 40\nheight = 20\ninvert = 1\nunknown-key = 7\n");
    const std::string fromFile = dir.file("file.bin"), given = dir.file("given.bin");
    const std::string plain = dir.file("plain.bin");
    ASSERT_EQ(cli("convert -q --settings " + quote(saved) + " -o " + quote(fromFile)).status, 0);
    ASSERT_EQ(
        cli("convert -q --settings " + quote(saved) + " --size 16x8 --no-invert -o " + quote(given))
            .status,
        0);
    ASSERT_EQ(cli("convert -q " + quote(clip) + " --size 16x8 -o " + quote(plain)).status, 0);
    // 12 frames at 25 fps come out as 14 at 30 fps.
    EXPECT_EQ(fixture::readText(fromFile).size(), 14u * 40 * 20 / 8);
    EXPECT_EQ(fixture::readText(given), fixture::readText(plain));
}

TEST_F(CliTest, ARefusedSettingsFileWritesNothing) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"width = 16\n", "not a Glyphex settings file"},
        {"glyphex-settings = 9\nwidth = 16\n", "version 9"},
        {"glyphex-settings = 1\nwidth = sixteen\n", "line 2"},
    };
    for (const auto& c : cases) {
        const std::string saved = dir.file("saved.ini"), out = dir.file("refused.bin");
        writeText(saved, c.text);
        const Result r =
            cli("convert --settings " + quote(saved) + " " + quote(clip) + " -o " + quote(out));
        EXPECT_EQ(r.status, 2) << c.text;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(std::ifstream(out).good()) << c.text;
    }
    const Result r = cli("convert -o " + quote(dir.file("x.bin")));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("SOURCE is required"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace clitest
