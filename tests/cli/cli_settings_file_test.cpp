// convert --settings and --save-settings: a saved file converts to the same
// bytes, options on the command line win over it, and a refused file stops
// the run before anything is written.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "cli/cli_settings_file.h"
#include "core/settings_schema.h"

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

    // What is no settings file is refused at once: nothing that never ends,
    // blocks or fills the memory is read.
    const std::string fifo = dir.file("fifo.ini"), large = dir.file("large.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    writeText(large, "glyphex-settings = 1\n" + std::string(1 << 20, '#') + "\n");
    struct Kind {
        std::string path;
        const char* says;
    };
    for (const Kind& k : {Kind{"/dev/zero", "is not a regular file"},
                          Kind{fifo, "is not a regular file"}, Kind{dir.root(), "not a regular file"},
                          Kind{large, "is larger than 1 MB"}}) {
        const std::string out = dir.file("refused.bin");
        const Result refused = cli(
            "convert --settings " + quote(k.path) + " " + quote(clip) + " -o " + quote(out),
            "timeout 20");
        EXPECT_EQ(refused.status, 2) << k.path << "\n" << refused.err;
        EXPECT_NE(refused.err.find(k.says), std::string::npos) << refused.err;
        EXPECT_FALSE(std::ifstream(out).good()) << k.path;
    }
}

// A key the file does not know is named on stderr, with its line and the key
// it most likely meant; the run goes on without it.
TEST_F(CliTest, AnUnknownSettingsKeyIsNamed) {
    const std::string saved = dir.file("saved.ini");
    writeText(saved, "glyphex-settings = 1\nsource = " + clip +
                         "\nwidth = 16\nheight = 8\ngama = 2\nsparkle = 1\n");
    Result r = cli("convert --settings " + quote(saved) + " -o " + quote(dir.file("o.bin")));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(saved + ": line 5: unknown key gama, skipped; did you mean gamma?"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("line 6: unknown key sparkle, skipped\n"), std::string::npos) << r.err;
    r = cli("convert -q --settings " + quote(saved) + " -o " + quote(dir.file("o.bin")));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// Every key the command line takes means in a settings file what its option
// means on the command line: one file and one command, the same bytes.
TEST_F(CliTest, EverySettingsKeyMeansWhatItsOptionMeans) {
    struct Case {
        std::vector<const char*> keys;  // the keys this case covers
        const char* lines;              // in the file
        const char* options;            // on the command line
        const char* output = "out.bin";
        bool existing = false;  // the output holds two frames already
    };
    const Case cases[] = {
        {{"source", "output"}, "", ""},
        {{"format"}, "format = c\n", "--format c", "out.txt"},
        {{"append"}, "append = 1\n", "--append", "out.bin", true},
        {{"start", "end"}, "start = 0.12\nend = 0.36\n", "--start 0.12 --end 0.36"},
        {{"source-rate"}, "source-rate = 12.5\n", "--source-rate 12.5"},
        {{"crop-enabled", "crop"}, "crop-enabled = 1\ncrop = 4,2,40,30\n", "--crop 4,2,40,30"},
        {{"width", "height"}, "width = 24\nheight = 10\n", "--size 24x10"},
        {{"rate"}, "rate = 12\n", "--rate 12"},
        {{"rate-source"}, "compress = 1\nrate-source = 1\n", "--compress --rate source"},
        {{"rule"}, "rule = mvbv-ruld-m-n\n", "--rule MVBV-RULD-M-N"},
        {{"algorithm", "threshold"}, "algorithm = threshold\nthreshold = 90\n",
         "--algorithm threshold --threshold 90"},
        {{"gray"}, "algorithm = multi-threshold\ngray = 6\n",
         "--algorithm multi-threshold --gray 6"},
        {{"invert"}, "invert = 1\n", "--invert"},
        {{"mark"}, "mark = 0\n", "--no-mark"},
        {{"hold"}, "algorithm = atkinson\nhold = 4\n", "--algorithm atkinson --hold 4"},
        {{"brightness", "contrast", "gamma"}, "brightness = 30\ncontrast = 1.5\ngamma = 1.4\n",
         "--brightness 30 --contrast 1.5 --gamma 1.4"},
        {{"auto-levels"}, "auto-levels = 1\n", "--auto-levels"},
        {{"fit", "bar-color"}, "fit = fit\nbar-color = white\n", "--fit fit --bar-color white"},
        // What it does to a transparent picture: CliPanelTest's own test.
        {{"background"}, "background = lit\n", "--background lit"},
        {{"name"}, "name = logo\n", "--name logo", "out.c"},
        {{"c-layout", "progmem"}, "c-layout = frames\nprogmem = 1\n", "--c-layout frames --progmem",
         "out.c"},
        {{"lvgl"}, "rule = mhbh-lurd-m-n\nname = anim\nlvgl = 8\n",
         "--rule MHBH-LURD-M-N --name anim --lvgl 8", "out.c"},
        {{"compress", "key-every"}, "compress = 1\nkey-every = 3\n", "--compress --key-every 3"},
        {{"decoder"}, "compress = 1\ndecoder = 0\nname = clip\n", "--compress --no-decoder --name clip",
         "out.c"},
        {{"max-bytes"}, "max-bytes = 100000\n", "--max-bytes 100000"},
        {{"stream-version"}, "compress = 1\nstream-version = 2\n", "--compress --stream-version 2"},
    };
    // The table covers every key the command line takes, and the command
    // line's reading of a settings file covers them too.
    std::set<std::string> covered;
    for (const auto& c : cases) covered.insert(c.keys.begin(), c.keys.end());
    // A player writes a folder: SettingsRoundTrip compares it whole.
    covered.insert({"player-panel", "player-address", "player-bus", "player-kind", "player-layout",
                    "board", "decode-budget"});
    for (const SettingRow& row : settingsSchema()) {
        if (row.scope == SettingScope::Window) continue;  // the window's alone
        EXPECT_TRUE(covered.count(row.key)) << row.key << " has no case";
    }

    for (const auto& c : cases) {
        const std::string fromFile = dir.file(std::string("file_") + c.output);
        const std::string fromOptions = dir.file(std::string("options_") + c.output);
        if (c.existing) {
            const std::string two(2 * 16 * 8 / 8 * 0 + 2 * 16 * 64 / 8, '\x5A');
            writeText(fromFile, two);
            writeText(fromOptions, two);
        }
        const std::string settings = dir.file("case.ini");
        writeText(settings, "glyphex-settings = 1\nsource = " + clip + "\noutput = " + fromFile +
                                "\nwidth = 16\nheight = 64\n" + c.lines);
        const Result a = cli("convert -q --settings " + quote(settings));
        const std::string size =
            std::string(c.lines).find("width") == std::string::npos ? "--size 16x64 " : "";
        const Result b =
            cli("convert -q " + quote(clip) + " -o " + quote(fromOptions) + " " + size + c.options);
        ASSERT_EQ(a.status, 0) << c.lines << a.err;
        ASSERT_EQ(b.status, 0) << c.options << b.err;
        std::string fileBytes = fixture::readText(fromFile);
        std::string optionBytes = fixture::readText(fromOptions);
        EXPECT_FALSE(fileBytes.empty()) << c.lines;
        // A named array states its own name in its head comment: ignore the
        // path-derived parts by comparing from the array on.
        EXPECT_EQ(fileBytes, optionBytes) << c.lines;
    }
}

// A settings file names its source and output relative to its own folder, so
// a project's file works from wherever the build runs.
TEST_F(CliTest, PathsInASettingsFileAreBesideIt) {
    const std::string folder = dir.file("project");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(clip, folder + "/clip.avi");
    writeText(folder + "/settings.ini",
              "glyphex-settings = 1\nsource = clip.avi\noutput = frames.bin\nwidth = 16\n"
              "height = 8\n");
    const Result r = cli("convert -q --settings " + quote(folder + "/settings.ini"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fixture::readText(folder + "/frames.bin").size(), 14u * 16 * 8 / 8);

    // Saved from elsewhere, the relative paths are written as the file sees them.
    const std::string nested = folder + "/conf";
    std::filesystem::create_directories(nested);
    const Result saved = cli("convert -q clip.avi -o out.bin --size 16x8 --save-settings "
                             "project/conf/s.ini",
                             "cd " + quote(dir.root()) + " &&");
    ASSERT_EQ(saved.status, 0) << saved.err;
    const std::string text = fixture::readText(nested + "/s.ini");
    const Result again = cli("convert -q --settings " + quote(nested + "/s.ini") + " -o " +
                             quote(dir.file("again.bin")));
    ASSERT_EQ(again.status, 0) << again.err << text;
    EXPECT_EQ(fixture::readText(dir.file("again.bin")), fixture::readText(dir.file("out.bin")));
}

// A settings file shared with a project replaces nothing of its user's out of
// its own folder: an output it names there (by an absolute path, ".." or a
// link out) may only be made new; replacing or appending needs the path on
// the command line or --force, and the refusal says why. Inside its folder it
// works as ever.
TEST_F(CliTest, ASettingsFileReplacesNothingOutOfItsFolder) {
    namespace fs = std::filesystem;
    const std::string project = dir.folder("project"), victim = dir.folder("victim");
    const std::string notes = victim + "/notes.txt";
    fs::create_directory_symlink(victim, project + "/link");
    const std::string mine = "my notes\n";
    struct Case {
        const char* what;
        std::string output;   // the settings file's output line
        std::string options;  // given with --settings
        std::string target;   // the file the run would write
        int status;
        const char* says;  // part of the message, or "" when the run goes
    };
    const Case cases[] = {
        {"up out of its folder", "../victim/notes.txt", "", notes, 2, "out of its own folder"},
        {"an absolute path", notes, "", notes, 2, "name it with -o or give --force"},
        {"through a link", "link/notes.txt", "", notes, 2, "out of its own folder"},
        {"an append", "../victim/notes.txt", "--append --force", notes, 0, ""},
        {"an append, not forced", "../victim/notes.txt", "--append", notes, 2, "to append to it"},
        {"named on the command line", "../victim/notes.txt", "-o " + quote(notes), notes, 0, ""},
        {"forced", "../victim/notes.txt", "--force", notes, 0, ""},
        {"a new file there", "../victim/fresh.bin", "", victim + "/fresh.bin", 0, ""},
        {"a picture there", "../victim/pic.bmp", "", victim + "/pic_0001.bmp", 2, "and its picture"},
        {"inside its folder", "inside.bin", "", project + "/inside.bin", 0, ""},
        {"inside, by its full path", project + "/inside.bin", "", project + "/inside.bin", 0, ""},
    };
    for (const Case& c : cases) {
        for (const std::string& file : {notes, victim + "/pic_0001.bmp", project + "/inside.bin"})
            writeText(file, mine);
        fs::remove(victim + "/fresh.bin");
        const std::string settings = project + "/shared.ini";
        writeText(settings,
                  "glyphex-settings = 1\nsource = " + clip + "\noutput = " + c.output +
                      "\nformat = " + (c.output.find(".bmp") != std::string::npos ? "bmp" : "bin") +
                      "\nwidth = 16\nheight = 8\n");
        const Result r = cli("convert -q --settings " + quote(settings) + " " + c.options);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        if (c.status != 0) {
            EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
            EXPECT_TRUE(fixture::readText(c.target) == mine) << c.what << ": replaced";
        } else {
            EXPECT_NE(fixture::readText(c.target), mine) << c.what;
        }
    }
}

// --save-settings keeps the output relative to the file where it lies in the
// file's folder, so the two move together and load as before; elsewhere by
// its full path, which the file may then only make new.
TEST_F(CliTest, SavedSettingsNameTheirOutputAsTheyWillReadIt) {
    namespace fs = std::filesystem;
    const std::string project = dir.folder("project");
    struct Case {
        std::string output;
        std::string saved;  // the output line of the saved file
    };
    const Case cases[] = {
        {project + "/out.bin", "output = out.bin\n"},
        {project + "/sub/../out.bin", "output = out.bin\n"},
        {dir.file("elsewhere.bin"), "output = " + dir.file("elsewhere.bin") + "\n"},
    };
    for (const Case& c : cases) {
        const std::string settings = project + "/saved.ini";
        fs::create_directories(project + "/sub");
        const Result first = cli("convert -q " + quote(clip) + " -o " + quote(c.output) +
                                 " --size 16x8 --save-settings " + quote(settings));
        ASSERT_EQ(first.status, 0) << first.err;
        const std::string text = fixture::readText(settings);
        EXPECT_NE(text.find(c.saved), std::string::npos) << text;
        // Moved elsewhere, a file whose output lay beside it writes beside it.
        const std::string moved = dir.folder("moved");
        fs::copy_file(settings, moved + "/saved.ini", fs::copy_options::overwrite_existing);
        fs::remove(moved + "/out.bin");
        const Result again = cli("convert -q --settings " + quote(moved + "/saved.ini"));
        if (c.saved == "output = out.bin\n") {
            EXPECT_EQ(again.status, 0) << again.err;
            EXPECT_EQ(fixture::readText(moved + "/out.bin"),
                      fixture::readText(project + "/out.bin"));
        } else {
            EXPECT_EQ(again.status, 2) << again.err;
        }
    }
}

// A file saved on one clip plays the next at that clip's own rate, and its C
// options do not stop a raw run.
TEST_F(CliTest, ASavedFileTravelsToAnotherClipAndOutput) {
    const std::string saved = dir.file("saved.ini");
    ASSERT_EQ(cli("convert -q " + quote(clip) + " -o " + quote(dir.file("a.c")) +
                  " --size 16x8 --name logo --progmem --save-settings " + quote(saved))
                  .status,
              0);
    EXPECT_NE(fixture::readText(saved).find("\nsource-rate = 0\n"), std::string::npos)
        << fixture::readText(saved);
    const std::string fast = dir.file("fast.avi");
    ASSERT_TRUE(fixture::writeNumberedClip(fast, 20, 50));
    const Result r = cli("convert --settings " + quote(saved) + " " + quote(fast) + " -o " +
                         quote(dir.file("fast.bin")));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("do not apply"), std::string::npos) << r.err;
    // 20 frames at 50 fps are 0.4 s: 12 frames at 30 fps.
    EXPECT_EQ(fixture::readText(dir.file("fast.bin")).size(), 12u * 16 * 8 / 8);

    // No range was given: a longer clip is taken whole, not cut at the first
    // clip's length.
    const std::string longer = dir.file("longer.avi");
    ASSERT_TRUE(fixture::writeNumberedClip(longer, 40, 25));
    const Result whole = cli("convert -q --settings " + quote(saved) + " " + quote(longer) +
                             " -o " + quote(dir.file("longer.bin")));
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(cli("convert -q " + quote(longer) + " --size 16x8 -o " + quote(dir.file("all.bin")))
                  .status,
              0);
    EXPECT_GT(fixture::readText(dir.file("all.bin")).size(), 40u * 16 * 8 / 8);
    EXPECT_EQ(fixture::readText(dir.file("longer.bin")), fixture::readText(dir.file("all.bin")))
        << fixture::readText(saved);
}

// The settings file is never written over the source or the output.
TEST_F(CliTest, SavedSettingsNeverReplaceTheSourceOrTheOutput) {
    const std::string source = fixture::readText(clip);
    const std::string link = dir.file("link.avi");
    std::filesystem::create_symlink(clip, link);
    for (const std::string& target : {clip, link}) {
        const Result r = cli("convert -q " + quote(clip) + " -o " + quote(dir.file("o.bin")) +
                             " --size 16x8 --save-settings " + quote(target));
        EXPECT_NE(r.status, 0) << target;
        EXPECT_NE(r.err.find("it is the source"), std::string::npos) << r.err;
        EXPECT_EQ(fixture::readText(clip), source) << target;
    }
    const Result r = cli("convert -q " + quote(clip) + " -o " + quote(dir.file("o.bin")) +
                         " --size 16x8 --save-settings " + quote(dir.file("o.bin")));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("it is the output"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace clitest
