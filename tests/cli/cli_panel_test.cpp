// The panel options end to end: presets, the named C forms compiled by a real
// C and C++ compiler and read back against the .bin, and the mark switch.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "tests/support/clip_fixture.h"

namespace {

// Runs the built command line program through the shell and judges it from outside, by exit
// status, printed text and the files it writes. Each test gets a fresh fixture that writes a small
// numbered clip into a temporary folder; conversions then go through the fixture's helpers, which
// bring the results back as strings. The layout tests take the raw .bin as the reference:
// generated C is compiled into a little client whose dumped bytes must equal it, and pictures
// drawn by view must match its bits. Across the tests, status 2 stands for a refused request and 0
// for success.
struct Result {
    int status;
    std::string out, err;
};

// Makes one shell word of s. Inside single quotes only the quote itself is special, so each one
// closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty
// string becomes '', which is still an argument.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Gives the exit code of the command, or -1 when the shell did not exit normally or could not be
// started. Since -1 is no real exit code, it fails every comparison with an expected status.
int shell(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class CliPanelTest : public ::testing::Test {
protected:
    // Six frames at rate 25; the byte counts and the 40 ms frame time expected in the tests follow
    // from these two numbers. The fatal assertion here keeps a test body from running without its
    // clip.
    void SetUp() override { ASSERT_TRUE(fixture::writeNumberedClip(clip, 6, 25)); }

    // args goes to the shell as it is, so callers quote paths themselves and can pass several
    // options in one string. Both output streams go to files that the next call overwrites, which
    // is why they are read into the Result before returning. Standard input is /dev/null, so a
    // program that tried to read it would meet the end of input and not wait for a terminal.
    Result cli(const std::string& args) {
        const std::string out = dir.file("stdout"), err = dir.file("stderr");
        const int status = shell(std::string(GLYPHEX_CLI_PATH) + " " + args + " >" + out + " 2>" +
                                 err + " </dev/null");
        return {status, fixture::readText(out), fixture::readText(err)};
    }
    // Converts the clip with the common settings and the extra arguments.
    Result convert(const std::string& output, const std::string& extra) {
        // The form of the output follows from its extension, .bin for raw bytes and .c or .h for C
        // text, unless extra holds a --format.
        return cli("convert " + quote(clip) + " -o " + quote(output) +
                   " --rate 25 --algorithm threshold -q " + extra);
    }
    // Returns the raw frames the options produce. Each call reuses probe.bin, so results are
    // compared as strings and not as files. The check on the status is an EXPECT because a fatal
    // assertion can't be used in a function that returns a value.
    std::string bytesOf(const std::string& args) {
        const std::string out = dir.file("probe.bin");
        const Result r = convert(out, args);
        EXPECT_EQ(r.status, 0) << args << ": " << r.err;
        return fixture::readText(out);
    }

    // dir must stay declared before clip: members are initialised in this order, and the path of
    // clip is built from dir.
    fixture::TempDir dir;
    std::string clip = dir.file("clip.avi");
};

// A preset is checked through its effect: its frames must be byte for byte those of the options
// written out. The right side always adds --no-mark, because a preset leaves the mark out by
// itself while plain options draw it.
TEST_F(CliPanelTest, PresetsSetRuleInvertAndSizeUnlessGiven) {
    struct Case {
        const char* preset;
        const char* same;  // the explicit options the preset stands for, the mark left out
    };
    // The spellings are mixed on purpose: PCD8544 and mvbh-rdlu-m-n show that preset names and
    // rules are taken in either letter case. In the override rows only the option given changes;
    // with --size 40x16 the preset's rule and inversion stay.
    const Case cases[] = {
        {"--preset ssd1306-128x32", "--rule MHBV-LURD-L-N --invert --size 128x32"},
        {"--preset PCD8544", "--rule MHBV-LURD-L-N --size 84x48"},
        {"--preset st7920-128x64", "--rule MHBH-LURD-M-N --size 128x64"},
        {"--preset u8g2-xbm", "--rule MHBH-LURD-L-N --invert --size 128x64"},
        // Explicit options win.
        {"--preset ssd1306-128x64 --size 40x16", "--rule MHBV-LURD-L-N --invert --size 40x16"},
        {"--preset ssd1306-128x64 --no-invert", "--rule MHBV-LURD-L-N --size 128x64"},
        {"--preset pcd8544 --rule mvbh-rdlu-m-n", "--rule MVBH-RDLU-M-N --size 84x48"},
        {"--preset lvgl-i1 --invert --size 16x8", "--rule MHBH-LURD-M-N --invert --size 16x8"},
    };
    for (const auto& c : cases) {
        const std::string withPreset = bytesOf(c.preset);
        // Two empty results would compare equal below, so an empty one has to fail here.
        EXPECT_FALSE(withPreset.empty()) << c.preset;
        EXPECT_EQ(withPreset, bytesOf(std::string(c.same) + " --no-mark")) << c.preset;
    }
    // An unknown name is refused, and the message must offer known presets to choose from.
    const Result unknown = convert(dir.file("x.bin"), "--preset ssd1307");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("ssd1306-128x64"), std::string::npos) << unknown.err;

    const Result list = cli("presets");
    ASSERT_EQ(list.status, 0);
    // The spaces belong to the expected text, so changing the column widths of the list breaks
    // these lines. The last column agrees with the cases above: presets that stand for --invert
    // say lit, and pcd8544, which does not, says dark.
    for (const char* line :
         {"ssd1306-128x64   MHBV-LURD-L-N  lit", "pcd8544          MHBV-LURD-L-N  dark",
          "adafruit-gfx     MHBH-LURD-M-N  lit", "u8g2-xbm         MHBH-LURD-L-N  lit"})
        EXPECT_NE(list.out.find(line), std::string::npos) << line << "\n" << list.out;
}

TEST_F(CliPanelTest, NoMarkLeavesTheCornerToThePicture) {
    // The clip's frames are light at the top left: the mark is all that is dark there.
    const std::string marked = bytesOf("--size 64x16 --rule MHBH-LURD-L-N");
    // The same options but for the switch, so a difference between the two results can come only
    // from the mark.
    const std::string plain = bytesOf("--size 64x16 --rule MHBH-LURD-L-N --no-mark");
    ASSERT_EQ(marked.size(), plain.size());
    // With horizontal bytes a 64 pixel row takes 8 bytes, and 16 rows make 128 bytes a frame. Both
    // size checks are fatal because the loops index the strings by these numbers.
    ASSERT_EQ(plain.size(), 6u * 128u);
    int differing = 0;
    for (size_t frame = 0; frame < 6; ++frame) {
        for (size_t i = 0; i < 128; ++i) {
            const size_t at = frame * 128 + i;
            // i / 8 is the row and i % 8 the byte within it. Byte 17 is row 2, byte 1, inside the
            // mark's box; byte 15 is row 1, byte 7, which holds x 56 to 63 and lies outside.
            const bool inMark = i / 8 >= 1 && i / 8 <= 8 && i % 8 < 7;  // rows 1..8, x < 56
            if (!inMark) {
                EXPECT_EQ(marked[at], plain[at]) << "frame " << frame << " byte " << i;
            }
            differing += marked[at] != plain[at];
        }
    }
    // Without this, a --no-mark that did nothing would pass, since the loop only demands equality
    // outside the box.
    EXPECT_GT(differing, 0);
}

// Frames made for a panel carry no mark unless --mark asks for it.
TEST_F(CliPanelTest, APresetLeavesTheMarkOutUnlessAskedFor) {
    const std::string preset = "--preset ssd1306-128x32 --size 64x16";
    const std::string plain = bytesOf(preset);
    EXPECT_EQ(plain, bytesOf(preset + " --no-mark"));
    // --mark overrides the preset. The line after it shows that frames without a preset do carry
    // the mark, so leaving it out is the preset's doing.
    EXPECT_NE(plain, bytesOf(preset + " --mark"));
    EXPECT_NE(bytesOf("--size 64x16"), bytesOf("--size 64x16 --no-mark"));
}

// Compiles source with both compilers, warnings as errors; "" when fine.
std::string compileBoth(const std::string& source, const std::string& object) {
    for (const std::string cc : {"gcc -std=c99 -x c -Wall -Wextra -pedantic -Werror -c ",
                                 "g++ -std=c++17 -x c++ -Wall -Wextra -pedantic -Werror -c "}) {
        const std::string command = cc + quote(source) + " -o " + quote(object);
        if (shell(command) != 0) return command;
    }
    return {};
}

// A transparent picture lies on white by default; a preset's frames are for a
// panel, whose background stays off (unlit); lit and unlit follow --invert.
// The picture is transparent throughout, so every bit is the background's:
// 0xFF where it is a set bit (a pixel turned on), 0x00 where not.
TEST_F(CliPanelTest, ATransparentPictureLiesOnTheBackgroundAsked) {
    const std::string picture = dir.file("clear.png");
    // The alpha is 0 but the colour beneath is not white or black, so the result depends on the
    // transparency being honoured. PNG is used because it keeps the alpha channel.
    ASSERT_TRUE(cv::imwrite(picture, cv::Mat(8, 16, CV_8UC4, cv::Scalar(40, 200, 90, 0))));
    struct Case {
        const char* options;
        char every;  // each byte written
    };
    // Without --invert a set bit is a dark pixel, so white gives 0x00 and black 0xFF; with
    // --invert white gives 0xFF. lit and unlit name the bit directly: in these rows lit is 0xFF
    // and unlit 0x00 with or without --invert. A preset alone behaves as unlit, until a
    // --background is given.
    const Case cases[] = {
        {"", '\x00'},
        {"--background black", '\xFF'},
        {"--background lit", '\xFF'},
        {"--background unlit", '\x00'},
        {"--invert --background lit", '\xFF'},
        {"--invert --background unlit", '\x00'},
        {"--invert", '\xFF'},
        {"--preset ssd1306-128x64", '\x00'},
        {"--preset ssd1306-128x64 --background lit", '\xFF'},
        {"--preset ssd1306-128x64 --background white", '\xFF'},
        {"--preset ssd1306-128x64 --no-invert", '\x00'},
        {"--preset pcd8544", '\x00'},
        {"--preset pcd8544 --background lit", '\xFF'},
    };
    const std::string out = dir.file("clear.bin");
    for (const Case& c : cases) {
        const Result r = cli("convert " + quote(picture) + " -o " + quote(out) +
                             " --size 16x8 --no-mark -q " + c.options);
        ASSERT_EQ(r.status, 0) << c.options << ": " << r.err;
        // 16 x 8 pixels are 128 bits, 16 bytes, whether the rule packs them in rows or in columns.
        // The length is given explicitly because the expected bytes may be zeros.
        EXPECT_EQ(fixture::readText(out), std::string(16, c.every)) << c.options;
    }
    // The setting travels in a settings file, and a name it does not know is
    // refused on the command line and in the file alike.
    const std::string saved = dir.file("lit.glyphex");
    ASSERT_EQ(cli("convert " + quote(picture) + " -o " + quote(out) +
                  " --size 16x8 --no-mark -q --background lit --save-settings " + quote(saved))
                  .status,
              0);
    EXPECT_NE(fixture::readText(saved).find("background = lit"), std::string::npos);
    // The saving run has just written these same 0xFF bytes, so its file must go or it could stand
    // in for the output of the run below.
    std::remove(out.c_str());
    // Size, mark and background are not repeated here: they have to come from the settings file.
    const Result loaded =
        cli("convert " + quote(picture) + " -o " + quote(out) + " -q --settings " + quote(saved));
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    EXPECT_EQ(fixture::readText(out), std::string(16, '\xFF'));
    EXPECT_EQ(cli("convert " + quote(picture) + " -o " + quote(out) + " --background grey").status,
              2);
    // The valid line stays in the file and the bad one follows it, so the refusal shows that a
    // later wrong value is not passed over in favour of the earlier one.
    writeText(saved, fixture::readText(saved) + "background = grey\n");
    const Result refused =
        cli("convert " + quote(picture) + " -o " + quote(out) + " -q --settings " + quote(saved));
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_NE(refused.err.find("background"), std::string::npos) << refused.err;
}

TEST_F(CliPanelTest, NamedFormsCompileAndHoldTheBinsBytes) {
    if (shell("command -v gcc >/dev/null && command -v g++ >/dev/null") != 0)
        GTEST_SKIP() << "no gcc and g++";
    const std::string common = "--size 20x12 --rule MHBV-LURD-L-N";
    const std::string bin = bytesOf(common);
    // This rule packs eight pixels of a column into a byte: 12 rows need 2 bands of 20 bytes, 40
    // bytes a frame.
    ASSERT_EQ(bin.size(), 6u * 40u);
    struct Case {
        const char* file;
        const char* options;
        const char* name;  // the array's name in the file
        bool rows;         // NAME[frame][byte]
    };
    // The layout name is accepted in either case, a dash in a file name becomes an underscore in
    // the array's name, and --format c gives C text under an extension that does not ask for it.
    // The --progmem forms must build with the host's compilers as well.
    const Case cases[] = {
        {"flat.c", "--name clip", "clip", false},
        {"rows.c", "--name clip --c-layout frames", "clip", true},
        {"flash.c", "--name Clip_2 --progmem", "Clip_2", false},
        {"rows_flash.h", "--name clip --c-layout FRAMES --progmem", "clip", true},
        // Unnamed headers are named after their file, so two never collide.
        {"walk-01.h", "", "walk_01", false},
        {"c_text.txt", "--format c --name clip", "clip", false},
    };
    for (const auto& c : cases) {
        const std::string out = dir.file(c.file);
        const Result r = convert(out, common + " " + c.options);
        ASSERT_EQ(r.status, 0) << c.file << ": " << r.err;

        // On its own, with both compilers: a header twice, as two includes would.
        const std::string alone = dir.file("alone.c");
        const std::string header = std::string(c.file).find(".h") != std::string::npos
                                       ? "#include \"" + out + "\"\n#include \"" + out + "\"\n"
                                       : "#include \"" + out + "\"\n";
        // Returning one element as an int also checks the array's shape. With the wrong number of
        // indexes the expression would be a pointer or not compile at all, and warnings are
        // errors.
        writeText(alone, header + "int first(void) { return " + c.name + (c.rows ? "[0]" : "") +
                             "[0]; }\n");
        const std::string failed = compileBoth(alone, dir.file("alone.o"));
        EXPECT_EQ(failed, "") << c.file << "\n" << fixture::readText(out).substr(0, 600);

        // A client prints the constants and writes the bytes.
        const std::string P = c.name == std::string("Clip_2") ? "CLIP_2"
                              : c.name == std::string("clip") ? "CLIP"
                                                              : "WALK_01";
        const std::string client = dir.file("client.c");
        // sizeof takes in all frames in both layouts, since NAME[frame][byte] has no gaps, so the
        // dump can be compared with the whole .bin. The constants are printed with a plain %u,
        // which under these flags rejects one of type long. Taking the path as argv[argc - 1] uses
        // both parameters and so avoids the unused parameter warning.
        writeText(client, "#include <stdio.h>\n#include \"" + out +
                              "\"\n"
                              "int main(int argc, char** argv) {\n"
                              "    FILE* f = fopen(argv[argc - 1], \"wb\");\n"
                              "    if (!f || fwrite(" +
                              c.name + ", 1, sizeof " + c.name + ", f) != sizeof " + c.name +
                              ") return 1;\n"
                              "    printf(\"%u %u %u %u %u\", " +
                              P + "_WIDTH, " + P + "_HEIGHT, " + P + "_FRAME_COUNT, " + P +
                              "_FRAME_BYTES, " + P +
                              "_FRAME_MS);\n"
                              "    return fclose(f) != 0;\n}\n");
        const std::string program = dir.file("client");
        ASSERT_EQ(shell("gcc -std=c99 -Wall -Wextra -pedantic -Werror -o " + quote(program) + " " +
                        quote(client)),
                  0)
            << c.file;
        const std::string printed = dir.file("printed");
        ASSERT_EQ(shell(quote(program) + " " + quote(dir.file("dumped.bin")) + " >" + printed), 0);
        // Width, height, frames, bytes a frame and milliseconds a frame. The two 40s are
        // unrelated: one is 20 columns times 2 bands, the other 1000 / 25.
        EXPECT_EQ(fixture::readText(printed), "20 12 6 40 40") << c.file;
        EXPECT_EQ(fixture::readText(dir.file("dumped.bin")), bin) << c.file;
    }
}

TEST_F(CliPanelTest, LvglImagesCompileAgainstLvglsTypesAndHoldTheBinsBytes) {
    if (shell("command -v gcc >/dev/null") != 0) GTEST_SKIP() << "no gcc";
    const std::string common = "--preset lvgl-i1 --size 20x12";
    const std::string bin = bytesOf(common);
    // Here the bytes lie along the rows: 20 pixels need 3 bytes, and 12 rows make 36 bytes a
    // frame, against 40 for the vertical rule in the test before.
    ASSERT_EQ(bin.size(), 6u * 36u);
    struct Case {
        const char* file;
        const char* options;
        const char* name;
        int version;
    };
    const Case cases[] = {
        {"walk.c", "", "walk", 9},  // the preset's own default
        {"walk9.h", "--lvgl 9", "walk9", 9},
        {"clip8.c", "--lvgl 8 --name clip8", "clip8", 8},
    };
    for (const auto& c : cases) {
        const std::string out = dir.file(c.file);
        const Result r = convert(out, common + " " + c.options);
        ASSERT_EQ(r.status, 0) << c.file << ": " << r.err;
        const std::string text = fixture::readText(out);
        // The type's name tells the two versions apart in the text itself, before anything is
        // compiled.
        EXPECT_NE(text.find(c.version == 8 ? "const lv_img_dsc_t " : "const lv_image_dsc_t "),
                  std::string::npos)
            << c.file;

        // A client checks every descriptor and writes its pixels.
        const std::string d = "(" + std::string(c.name) + "[i])";
        const std::string P = c.name == std::string("walk")    ? "WALK"
                              : c.name == std::string("walk9") ? "WALK9"
                                                               : "CLIP8";
        // For version 8 the bytes of a row are worked out from the width, (20 + 7) / 8 = 3; for
        // version 9 the header's own stride is used and thereby checked.
        const std::string stride = c.version == 8 ? "((" + d + "->header.w + 7) / 8)"
                                                  : d + "->header.stride";
        const std::string format = c.version == 8 ? d + "->header.cf == LV_IMG_CF_INDEXED_1BIT"
                                                  : d + "->header.cf == LV_COLOR_FORMAT_I1 && " +
                                                        d + "->header.magic == LV_IMAGE_HEADER_MAGIC";
        const std::string client = dir.file("lvgl_client.c");
        // Each check has its own exit code, so a failing run tells which one it was. A
        // descriptor's data starts with 8 bytes of palette, two entries of four bytes, white for
        // index 0 and black for index 1, so data_size must be 8 + 36 = 44. Only the bytes after
        // the palette are written, which makes the dump comparable with the .bin.
        writeText(client,
                  "#include <stdio.h>\n#include <string.h>\n#include \"" + out +
                      "\"\n"
                      "static const uint8_t palette[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF};\n"
                      "int main(int argc, char** argv) {\n"
                      "    FILE* f = fopen(argv[argc - 1], \"wb\");\n"
                      "    unsigned i;\n"
                      "    if (!f) return 1;\n"
                      "    for (i = 0; i < " + P + "_FRAME_COUNT; ++i) {\n"
                      "        const unsigned pixels = " + stride + " * " + d + "->header.h;\n"
                      "        if (!(" + format + ")) return 2;\n"
                      "        if (" + d + "->data_size != 8 + pixels) return 3;\n"
                      "        if (memcmp(" + d + "->data, palette, 8) != 0) return 4;\n"
                      "        if (fwrite(" + d + "->data + 8, 1, pixels, f) != pixels) return 5;\n"
                      "    }\n"
                      "    printf(\"%u %u %u %u\", (unsigned)" + std::string(c.name) +
                      "[0]->header.w, (unsigned)" + std::string(c.name) + "[0]->header.h, " + P +
                      "_WIDTH, " + P + "_FRAME_COUNT);\n"
                      "    return fclose(f) != 0;\n}\n");
        const std::string program = dir.file("lvgl_client");
        // As C, and as C++ as a sketch includes it; the fields land where
        // LVGL declares them on either byte order (a reversed layout is only
        // a struct to this machine, so it runs too).
        const std::string flags = " -Wall -Wextra -pedantic -Werror -DLV_LVGL_H_INCLUDE_SIMPLE -I " +
                                  quote(GLYPHEX_LVGL_STUB_DIR) + " -o " + quote(program) + " ";
        for (const std::string cc : {"gcc -std=c99", "g++ -std=c++11 -x c++",
                                     "g++ -std=c++11 -x c++ -DLV_BIG_ENDIAN_SYSTEM=1"}) {
            ASSERT_EQ(shell(cc + flags + quote(client)), 0)
                << c.file << ", " << cc << "\n" << text.substr(0, 1200);
            const std::string printed = dir.file("printed");
            // Removes the dump of the round before, which would hold the right bytes even if this
            // program wrote none.
            std::remove(dir.file("dumped.bin").c_str());
            ASSERT_EQ(shell(quote(program) + " " + quote(dir.file("dumped.bin")) + " >" + printed),
                      0)
                << c.file << ", " << cc;
            EXPECT_EQ(fixture::readText(printed), "20 12 20 6") << c.file << ", " << cc;
            EXPECT_EQ(fixture::readText(dir.file("dumped.bin")), bin) << c.file << ", " << cc;
        }
    }

    // Other bytes would draw another picture: LVGL's images need LVGL's rows.
    for (const char* refused : {"--lvgl 9 --rule MHBV-LURD-L-N", "--lvgl 8"}) {
        const Result r = convert(dir.file("refused.c"), std::string("--size 20x12 ") + refused);
        EXPECT_EQ(r.status, 2) << refused;
        EXPECT_NE(r.err.find("MHBH-LURD-M-N"), std::string::npos) << r.err;
    }
    // The rule is right this time; --lvgl is refused because a .bin has no place for descriptors.
    EXPECT_EQ(convert(dir.file("refused.bin"), "--size 20x12 --rule MHBH-LURD-M-N --lvgl 9").status,
              2);
    // The preset alone still writes raw frames to a .bin.
    EXPECT_EQ(bytesOf(common).size(), bin.size());
}

TEST_F(CliPanelTest, AppendAddsANamedArrayOrRefuses) {
    const std::string common = "--size 16x8 --rule MHBH-LURD-M-N";
    const std::string bin = bytesOf(common);
    const std::string out = dir.file("both.h");
    ASSERT_EQ(convert(out, common + " --name first").status, 0);
    // The second array is in the other layout, so one file has to hold both kinds.
    ASSERT_EQ(convert(out, common + " --name second --c-layout frames --append").status, 0);
    const std::string both = fixture::readText(out);

    // FIRST differs from first as an array name, but both would define FIRST_FRAME_COUNT and its
    // fellows, so it counts as taken. second checks that an appended name is found as well as the
    // original one.
    for (const char* again : {"--name first", "--name FIRST", "--name second"}) {
        const Result r = convert(out, common + " --append " + again);
        EXPECT_EQ(r.status, 2) << again;
        EXPECT_NE(r.err.find("already holds"), std::string::npos) << r.err;
        EXPECT_EQ(fixture::readText(out), both) << "a refused append leaves the file";
    }
    const std::string client = dir.file("client.c");
    // The header is included twice, so the appended array must be covered by the protection
    // against double inclusion as well. The program writes both arrays in turn and fails if their
    // frame counts differ.
    writeText(client, "#include <stdio.h>\n#include <string.h>\n#include \"" + out +
                          "\"\n#include \"" + out +
                          "\"\n"
                          "int main(void) {\n"
                          "    fwrite(first, 1, sizeof first, stdout);\n"
                          "    fwrite(second, 1, sizeof second, stdout);\n"
                          "    return FIRST_FRAME_COUNT != SECOND_FRAME_COUNT;\n}\n");
    ASSERT_EQ(shell("gcc -std=c99 -Wall -Wextra -pedantic -Werror -o " + quote(dir.file("client")) +
                    " " + quote(client)),
              0)
        << both.substr(0, 800);
    ASSERT_EQ(shell(quote(dir.file("client")) + " >" + quote(dir.file("dumped.bin"))), 0);
    // The flat array and the one in rows hold the same bytes in memory, hence the .bin twice.
    EXPECT_EQ(fixture::readText(dir.file("dumped.bin")), bin + bin);
}

TEST_F(CliPanelTest, RefusesNamesThatAreNotUsableIdentifiers) {
    // One case for each reason: a leading digit, a keyword, a character outside identifiers, the
    // two reserved underscore forms, a dot, and main. The last is a name made of two double quote
    // characters, since quote() passes them on literally.
    for (const char* bad :
         {"2frames", "int", "a-b", "__x", "_Frames", "frames.c", "main", "\"\""}) {
        const std::string out = dir.file("bad.c");
        const Result r = convert(out, std::string("--size 16x8 --name ") + quote(bad));
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("--name"), std::string::npos) << r.err;
        // The name is checked before the output is created, so a refusal leaves no file behind.
        EXPECT_FALSE(std::filesystem::exists(out)) << bad;
    }
    // Raw bytes have no array to name, so --name is an error here and is not silently ignored.
    const Result raw = convert(dir.file("x.bin"), "--size 16x8 --name frames");
    EXPECT_EQ(raw.status, 2);
    EXPECT_NE(raw.err.find("C output"), std::string::npos) << raw.err;
    EXPECT_EQ(convert(dir.file("x.c"), "--size 16x8 --c-layout pages").status, 2);
    // A .h asked for as raw bytes stays raw.
    ASSERT_EQ(convert(dir.file("raw.h"), "--size 16x8 --format bin").status, 0);
    EXPECT_EQ(fixture::readText(dir.file("raw.h")).size(), 6u * 16u);
}

}  // namespace

namespace {

// The frames of a MHBH-LURD-L-N .bin, read by hand: rows of whole bytes, the
// leftmost pixel in bit 0, a 1 bit dark (0).
std::vector<cv::Mat> framesOfDefaultRule(const std::string& bytes, int W, int H) {
    const int stride = (W + 7) / 8;
    std::vector<cv::Mat> frames;
    for (size_t at = 0; at + size_t(stride * H) <= bytes.size(); at += size_t(stride * H)) {
        cv::Mat m(H, W, CV_8UC1);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                m.at<uint8_t>(y, x) =
                    (static_cast<uint8_t>(bytes[at + y * stride + x / 8]) >> (x % 8)) & 1 ? 0 : 255;
        frames.push_back(m);
    }
    return frames;
}

// convert, then view at scale 1 in black and white, gives back the frames the
// conversion binarised, for every scan mode, start corner and bit order, from
// a .bin and from C text.
TEST_F(CliPanelTest, ViewGivesBackTheBinarisedFramesForEveryRule) {
    // Neither side is a multiple of 8, so horizontal bytes leave 3 spare bits at the end of a row
    // and vertical ones 6 at the bottom, where a mistake in the packing would show.
    const std::string common = "--size 13x10 --no-mark";
    const std::vector<cv::Mat> expected = framesOfDefaultRule(bytesOf(common), 13, 10);
    ASSERT_EQ(expected.size(), 6u);
    const int light = cv::countNonZero(expected[0]);
    // A frame has 13 x 10 = 130 pixels. One that was all light or all dark would look the same
    // under many wrong rules and prove nothing.
    ASSERT_TRUE(light > 0 && light < 130) << "the frames must show a picture to compare";
    const char* modes[] = {"MHBH", "MVBV", "MHBV", "MVBH"};
    const char* corners[] = {"LURD", "RULD", "LDRU", "RDLU"};
    int round = 0;
    for (const char* mode : modes)
        for (const char* corner : corners)
            for (const char* bits : {"L", "M"}) {
                const std::string rule = std::string(mode) + "-" + corner + "-" + bits + "-N";
                // Every third rule goes through C text, named or not.
                const char* forms[] = {".bin", ".c", ".h"};
                // round goes on across all 32 rules, so the three forms take turns and each meets
                // different modes and corners.
                const std::string data = dir.file("data") + forms[round++ % 3];
                const Result made = convert(data, common + " --rule " + rule);
                ASSERT_EQ(made.status, 0) << rule << ": " << made.err;
                const std::string png = dir.file("view.png");
                // No --invert is given, so a set bit is a dark pixel in the frames expected.
                // Drawing lit as black and unlit as white gives the same 0 and 255 that
                // framesOfDefaultRule uses, and scale 1 makes one pixel of each bit.
                const Result shown = cli("view " + quote(data) + " -o " + quote(png) +
                                         " --size 13x10 --scale 1 --each --rule " + rule +
                                         " --lit-color 000000 --unlit-color FFFFFF");
                ASSERT_EQ(shown.status, 0) << rule << ": " << shown.err;
                for (size_t i = 0; i < expected.size(); ++i) {
                    char name[32];
                    std::snprintf(name, sizeof name, "view_%04zu.png", i + 1);
                    const cv::Mat read = cv::imread(dir.file(name), cv::IMREAD_GRAYSCALE);
                    // This must come before the comparison, which OpenCV refuses for unequal
                    // sizes. It also catches a picture that was not written, as imread then
                    // returns an empty matrix.
                    ASSERT_EQ(read.size(), expected[i].size()) << rule << " " << name;
                    EXPECT_EQ(cv::countNonZero(read != expected[i]), 0) << rule << " " << name;
                }
            }
}

// view's GIF stores only what changed from frame to frame; read back through
// FFmpeg's GIF decoder, every frame is the picture view draws of it alone.
TEST_F(CliPanelTest, ViewGifShowsTheFramesItsPicturesShow) {
    const std::string moving = dir.file("moving.avi");
    ASSERT_TRUE(fixture::writeNumberedClip(moving, 12, 25, {160, 96}));
    const std::string data = dir.file("moving.bin");
    ASSERT_EQ(cli("convert -q " + quote(moving) + " -o " + quote(data) +
                  " --size 40x24 --algorithm threshold")
                  .status,
              0);
    // Both runs of view share these options, so the pictures and the GIF must agree to the pixel.
    const std::string look = " --size 40x24 --scale 3 --grid";
    ASSERT_EQ(cli("view " + quote(data) + " -o " + quote(dir.file("v.png")) + " --each" + look)
                  .status,
              0);
    const std::string gif = dir.file("v.gif");
    const Result shown = cli("view " + quote(data) + " -o " + quote(gif) + look);
    ASSERT_EQ(shown.status, 0) << shown.err;
    cv::VideoCapture capture(gif);
    ASSERT_TRUE(capture.isOpened());
    for (int i = 1; i <= 12; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "v_%04d.png", i);
        const cv::Mat drawn = cv::imread(dir.file(name));
        cv::Mat read;
        // The decoder hands out frames in order, so read has to be called exactly once for each
        // picture to keep the two in step.
        ASSERT_TRUE(capture.read(read)) << "frame " << i;
        ASSERT_EQ(read.size(), drawn.size()) << "frame " << i;
        // The largest difference in any channel must be 0. An exact match can be asked for because
        // GIF stores palette indexes without loss.
        EXPECT_EQ(cv::norm(read, drawn, cv::NORM_INF), 0) << "frame " << i;
    }
}

TEST_F(CliPanelTest, ViewRefusesSizesThatDoNotDivideTheData) {
    const std::string data = dir.file("d.bin");
    ASSERT_EQ(convert(data, "--size 128x32 --rule MHBV-LURD-L-N").status, 0);  // 6 x 512 bytes
    // Without a rule the bytes lie along the rows, so 100x30 takes 13 x 30 = 390 bytes and 3072 is
    // no multiple of it. The sizes the message must suggest do fit: 128x64 gives 3 frames of 1024
    // bytes, 128x32 gives 6 of 512.
    const Result r =
        cli("view " + quote(data) + " -o " + quote(dir.file("v.png")) + " --size 100x30");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("3072 bytes are no whole number of 100x30 frames"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("128x64"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("128x32"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("v.png")));

    // The same data with a size that fits is accepted, which shows that the refusal was about the
    // size and not the file.
    const Result gif = cli("view " + quote(data) + " -o " + quote(dir.file("v.gif")) +
                           " --preset ssd1306-128x32 --grid --rate 12.5");
    EXPECT_EQ(gif.status, 0) << gif.err;
    EXPECT_EQ(fixture::readText(dir.file("v.gif")).substr(0, 6), "GIF89a");
    // An input that can't be read ends with status 1, distinct from the 2 of a wrong request.
    EXPECT_EQ(cli("view " + quote(dir.file("missing.bin")) + " -o x.png --size 8x8").status, 1);
}

}  // namespace
