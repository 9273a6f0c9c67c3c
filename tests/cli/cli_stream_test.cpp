// The compressed stream end to end: convert --compress, unpack back to the
// raw frames, the C array with its decoder compiled and run by a real C
// compiler, view reading a stream by its magic, and what is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "encode/glyphex_stream.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/gif_fixture.h"

namespace {

using clitest::quote;

// Runs the command through the shell and gives its exit status, or -1 when it did not exit
// normally, such as when a signal ended it. A crash therefore never passes for status 0.
int shell(const std::string& command) {
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Shares one clip and one set of panel settings between the tests. 128x32 at one bit a pixel is
// 512 bytes a frame, the figure the tests divide by to count frames.
class CliStreamTest : public clitest::CliTest {
protected:
    // The clip at the panel's size and rule, by threshold so frames repeat
    // and change in places, as compression meets them.
    clitest::Result convert(const std::string& output, const std::string& extra) {
        // The paths are quoted but extra goes in as it is, so it may carry several options, each
        // split off by the shell.
        return cli("convert " + quote(clip) + " -o " + quote(output) +
                   " --preset ssd1306-128x32 --algorithm threshold " + extra);
    }
    // The uncompressed conversion the streams are held against. It also leaves raw.bin in the
    // test's folder, which the view test reads. A failed run is reported by EXPECT, since ASSERT
    // cannot be used in a function that returns a value; the caller then goes on with whatever the
    // file holds.
    std::string raw() {
        const std::string out = dir.file("raw.bin");
        EXPECT_EQ(convert(out, "-q").status, 0);
        return fixture::readText(out);
    }
};

// Each option set is converted twice, once to a stream that is unpacked and once to raw frames,
// and the two results must be equal. The comparison is with a fresh raw run and not with the first
// one, because some options change the frames themselves.
TEST_F(CliStreamTest, UnpackGivesBackTheRawFramesByteForByte) {
    const std::string frames = raw();
    // An empty result would make the later comparisons pass with nothing compared, so it is ruled
    // out before the loop, along with a partial last frame.
    ASSERT_TRUE(frames.size() > 0 && frames.size() % 512 == 0);
    const char* const options[] = {"",          "--key-every 1", "--key-every 4", "--rate 10",
                                   "--invert", "--stream-version 2"};
    for (const std::string extra : options) {
        const std::string stream = dir.file("s.bin"), back = dir.file("back.bin");
        const clitest::Result r = convert(stream, "--compress " + extra);
        ASSERT_EQ(r.status, 0) << extra << ": " << r.err;
        ASSERT_EQ(cli("unpack " + quote(stream) + " -o " + quote(back)).status, 0) << extra;
        const std::string plain = dir.file("plain.bin");
        // rfind at position 0 tests for a prefix. --key-every and --stream-version shape the
        // stream and not its frames, and --key-every without --compress is refused, so the raw run
        // leaves them out. --rate and --invert alter the frames and must go to both runs.
        const bool streamOnly = extra.rfind("--key", 0) == 0 || extra.rfind("--stream", 0) == 0;
        ASSERT_EQ(convert(plain, "-q " + (streamOnly ? "" : extra)).status, 0);
        EXPECT_EQ(fixture::readText(back), fixture::readText(plain)) << extra;
        // The stream opens with its four magic letters and then its version as a byte, not a
        // digit: 2 when asked for, otherwise 3.
        EXPECT_EQ(fixture::readText(stream).substr(0, 5),
                  std::string("GXST") + char(extra == "--stream-version 2" ? 2 : 3))
            << extra;
    }
    // The summary gives both sizes and what one is of the other.
    const clitest::Result r = convert(dir.file("s.bin"), "--compress");
    // This run uses the same settings as the first raw(), so the raw size in the summary must be
    // the size of that file.
    EXPECT_NE(r.err.find("raw " + std::to_string(frames.size()) + " bytes, stream "),
              std::string::npos)
        << r.err;
}

// --rate source keeps a source's own frames and times: a GIF of 12 frames
// of uneven delays is 12 frames, each shown for its delay to the
// microsecond, in the stream; raw data gets the same 12 frames.
TEST_F(CliStreamTest, RateSourceKeepsEveryFrameAndItsOwnTime) {
    const std::vector<int> delaysCs = {10, 3, 3, 50, 7, 7, 7, 20, 100, 4, 4, 200};
    const std::string gif = dir.file("uneven.gif");
    ASSERT_TRUE(fixture::writeNumberedGif(gif, delaysCs, {64, 32}));
    const std::string stream = dir.file("s.bin"), raw = dir.file("raw.bin");
    const std::string settings = " --size 32x16 --rule MHBV-LURD-L-N --algorithm threshold -q";
    ASSERT_EQ(cli("convert " + quote(gif) + " -o " + quote(stream) + " --rate source --compress" +
                  settings)
                  .status,
              0);
    ASSERT_EQ(cli("convert " + quote(gif) + " -o " + quote(raw) + " --rate source" + settings).status,
              0);
    const std::string bytes = fixture::readText(stream), frames = fixture::readText(raw);
    // 32x16 at one bit a pixel is 64 bytes a frame, so 12 frames make 768 bytes.
    EXPECT_EQ(frames.size(), delaysCs.size() * 64);
    glyphex_stream s;
    ASSERT_EQ(glyphex_stream_open(&s, reinterpret_cast<const uint8_t*>(bytes.data()),
                                  uint32_t(bytes.size())),
              0);
    ASSERT_EQ(glyphex_stream_frame_count(&s), delaysCs.size());
    std::vector<uint8_t> frame(64);
    std::string played;
    std::vector<uint32_t> us;
    // The loop stops at the end of the stream and at an error alike. An error partway still fails
    // the test, since the durations and bytes collected would then fall short of what is compared
    // below.
    while (glyphex_stream_next(&s, frame.data()) == GLYPHEX_STREAM_FRAME) {
        played.append(frame.begin(), frame.end());
        us.push_back(glyphex_stream_duration_us(&s));
    }
    std::vector<uint32_t> want;
    // GIF delays are hundredths of a second, each 10000 microseconds: a delay of 3 must come back
    // as 30000.
    for (int cs : delaysCs) want.push_back(uint32_t(cs) * 10000);
    EXPECT_EQ(us, want);
    EXPECT_EQ(played, frames);

    // At a rate the GIF's 4.15 s are 83 frames of 50 ms, all of one time.
    ASSERT_EQ(cli("convert " + quote(gif) + " -o " + quote(stream) +
                  " --rate 20 --compress" + settings)
                  .status,
              0);
    const std::string even = fixture::readText(stream);
    ASSERT_EQ(glyphex_stream_open(&s, reinterpret_cast<const uint8_t*>(even.data()),
                                  uint32_t(even.size())),
              0);
    EXPECT_EQ(glyphex_stream_frame_count(&s), 83);
    // With evenly timed frames the stream must not be marked as carrying durations of its own for
    // them.
    EXPECT_EQ(s.flags & GLYPHEX_STREAM_DURATIONS, 0);
}

// Builds a small C program around the generated header and checks what it prints: the frames on
// stdout against the raw conversion, the header's figures on stderr. Without gcc the test is
// skipped, not failed.
TEST_F(CliStreamTest, TheCArrayAndItsDecoderCompileAndPlayEveryFrame) {
    if (shell("command -v gcc >/dev/null") != 0) GTEST_SKIP() << "no gcc";
    const std::string frames = raw();
    // The hyphen cannot stand in a C identifier, so this name also checks that the array becomes
    // walk_01 and its macros begin with WALK_01_.
    const std::string header = dir.file("walk-01.h");
    ASSERT_EQ(convert(header, "--compress --progmem -q").status, 0);
    ASSERT_TRUE(std::filesystem::exists(dir.file("glyphex_stream.h")));
    const std::string client = dir.file("client.c");
    // The program's exit status tells where it failed: 1 if the stream does not open, 2 if the
    // array's size differs from its macro, otherwise the decoder's last result, which must be 0.
    // The unnamed ofstream is closed at the end of this statement, so the source is complete on
    // disk before gcc reads it.
    std::ofstream(client) << "#include <stdio.h>\n"
                             "#include \"glyphex_stream.h\"\n"
                             "#include \"walk-01.h\"\n"
                             "int main(void) {\n"
                             "    static uint8_t frame[WALK_01_FRAME_BYTES];\n"
                             "    glyphex_stream s;\n"
                             "    int r;\n"
                             "    if (glyphex_stream_open(&s, walk_01, WALK_01_SIZE) != 0) return 1;\n"
                             "    if (sizeof walk_01 != WALK_01_SIZE) return 2;\n"
                             "    while ((r = glyphex_stream_next(&s, frame)) == 1)\n"
                             "        fwrite(frame, 1, sizeof frame, stdout);\n"
                             "    fprintf(stderr, \"%u %u %u %u %u\", WALK_01_WIDTH, WALK_01_HEIGHT,\n"
                             "            WALK_01_FRAME_BYTES, WALK_01_FRAME_MS, WALK_01_FRAME_COUNT);\n"
                             "    return r;\n"
                             "}\n";
    const std::string program = dir.file("client");
    // -Werror makes a single warning in the generated array or the decoder fail the test. No
    // include path is needed, because a quoted include is looked up first in the folder of the
    // file that includes it.
    ASSERT_EQ(shell("gcc -std=c99 -Wall -Wextra -pedantic -Werror -o " + quote(program) + " " +
                    quote(client)),
              0);
    const std::string played = dir.file("played.bin"), printed = dir.file("printed");
    ASSERT_EQ(shell(quote(program) + " >" + quote(played) + " 2>" + quote(printed)), 0);
    EXPECT_EQ(fixture::readText(played), frames);
    // Width, height, bytes a frame, milliseconds a frame and the frame count, in the order the
    // client prints them.
    EXPECT_EQ(fixture::readText(printed), "128 32 512 33 " + std::to_string(frames.size() / 512));

    // Left out when asked; unpack reads the C array too.
    const std::string bare = dir.file("bare") + "/clip.c";
    // A folder of its own, since the first conversion already put glyphex_stream.h in the test's
    // folder and the check for its absence would fail there.
    std::filesystem::create_directory(dir.file("bare"));
    ASSERT_EQ(convert(bare, "--compress --no-decoder -q").status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("bare") + "/glyphex_stream.h"));
    ASSERT_EQ(cli("unpack " + quote(bare) + " -o " + quote(dir.file("back.bin"))).status, 0);
    EXPECT_EQ(fixture::readText(dir.file("back.bin")), frames);
}

// Draws the same frames from a stream and from raw data, and expects the same picture. The raw
// file needs --preset to be read at all as a panel's frames; the stream does without it.
TEST_F(CliStreamTest, ViewReadsAStreamByItsHeader) {
    // Called for the raw.bin it leaves behind, which the second view reads; the returned bytes are
    // not needed.
    raw();
    ASSERT_EQ(convert(dir.file("s.bin"), "--compress -q").status, 0);
    // No size, rule or lit colour given: the header holds them.
    ASSERT_EQ(cli("view " + quote(dir.file("s.bin")) + " -o " + quote(dir.file("s.png"))).status, 0);
    ASSERT_EQ(cli("view " + quote(dir.file("raw.bin")) + " --preset ssd1306-128x32 -o " +
                  quote(dir.file("raw.png")))
                  .status,
              0);
    // Comparing whole PNG files is enough because both are drawn by the same command: equal
    // pictures are encoded to equal bytes.
    EXPECT_EQ(fixture::readText(dir.file("s.png")), fixture::readText(dir.file("raw.png")));
}

// Option combinations that cannot work must end with status 2, the status for refused arguments (a
// source that cannot be opened gives 1), with a message that names the trouble and no output left
// behind.
TEST_F(CliStreamTest, WhatDoesNotFitIsRefusedAndNothingIsWritten) {
    const std::string out = dir.file("s.bin");
    std::ofstream(dir.file("old.bin")) << "old";
    struct Case {
        const char* args;
        const char* said;
    };
    // These run with an --output, so an option that belongs to --player or to C output has nothing
    // to apply to here, and --player itself clashes with the output. The second field is a
    // fragment of the expected message, not the whole of it.
    const Case cases[] = {
        {"--key-every 5", "--key-every applies to --compress"},
        {"--compress --no-decoder", "--no-decoder applies to --compress with C output"},
        {"--compress --name clip", "apply to C output"},
        {"--player-address 0x3D", "--player-address applies to --player"},
        {"--player-bus spi", "--player-bus spi applies to --player"},
        {"--player-kind qmk", "--player-kind qmk applies to --player"},
        {"--board mega2560", "--board applies to --player's Arduino sketch"},
        {"--decode-budget 8", "--decode-budget applies to --player"},
        {"--player x --preset sh1106-128x64", "leave out --output"},
    };
    // A player writes into its folder; these name no output.
    const Case players[] = {
        {"--player x --preset st7920-128x64",
         "drives the presets ssd1306-128x64, ssd1306-128x32, ssd1309-128x64, sh1106-128x64, "
         "sh1106-128x32"},
        {"--player x", "give one as --preset"},
        {"--player x --preset sh1106-128x64 --size 64x32", "leave out --rule, --size"},
        {"--player x --preset ssd1306-128x64 --player-address 0x80", "0x08..0x77"},
        {"--player x --preset sh1106-128x64 --player-bus spi", "spi drives an SSD1306"},
        {"--player x --preset ssd1306-128x64 --player-bus spi --player-address 0x3D",
         "leave it out with --player-bus spi"},
        {"--player x --preset sh1106-128x32 --player-kind qmk", "give an ssd1306 --preset"},
        {"--player x --preset ssd1306-128x32 --player-kind qmk --player-bus spi",
         "QMK's driver picks the bus"},
        {"--player x --preset ssd1306-128x32 --player-kind qmk --player-address 0x3D",
         "OLED_DISPLAY_ADDRESS"},
        {"--player x --preset ssd1306-128x32 --player-layout portrait",
         "--player-layout applies to --player with --player-kind qmk"},
        {"--player x --preset ssd1306-128x32 --player-kind qmk --board pro-micro",
         "--board applies to --player's Arduino sketch"},
        {"--player x --preset ssd1306-128x64 --board pico", "uno, nano, pro-micro"},
    };
    for (const Case& c : players) {
        const clitest::Result r = cli("convert " + quote(clip) + " " + c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.args << ": " << r.err;
        // x is a relative path, so it is looked for in the directory the tests run in, not in the
        // test's own folder. A folder left there by an earlier run would fail this check too.
        EXPECT_FALSE(std::filesystem::exists("x")) << c.args;
    }
    for (const Case& c : cases) {
        const clitest::Result r =
            cli("convert " + quote(clip) + " -o " + quote(out) + " --algorithm threshold " + c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.args << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.args;
    }
    // Appending needs a file that is already there, hence old.bin. Its three letters must survive
    // the refusal.
    const clitest::Result r = cli("convert " + quote(clip) + " -o " + quote(dir.file("old.bin")) +
                                  " --compress --append");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot be appended to"), std::string::npos) << r.err;
    EXPECT_EQ(fixture::readText(dir.file("old.bin")), "old");
}

// A player's stream may take what the board's flash leaves beside the
// player, and on an AVR board no more than one array may hold; a 32-bit
// board takes a stream past that.
TEST_F(CliStreamTest, TheBoardBoundsAPlayersStream) {
    const std::string longer = dir.file("longer.avi");
    // A moving gradient, dithered: every frame changes nearly all over.
    ASSERT_TRUE(fixture::writeMovingClip(longer, "MJPG", 120, 25, {128, 64}));
    struct Case {
        const char* board;
        int status;
        const char* said;
    };
    // The first two boards are bounded by flash: an Uno leaves 32256 - 10100 = 22156 bytes, a Pro
    // Micro 28672 - 13140 = 15532. Both are below 32767, so the flash message is the one to
    // expect. The Mega 2560 meets the limit on one array instead.
    const Case cases[] = {
        {"uno", 2, "bytes an Uno's flash leaves the SSD1306 player (32256 less 10100 for its own code)"},
        {"pro-micro", 2, "bytes a Pro Micro's flash leaves the SSD1306 player (28672 less 13140"},
        {"mega2560", 2, "more than the 32767 bytes one array may take on a Mega 2560"},
        {"esp8266", 0, ""},
        {"rp2040", 0, ""},
    };
    for (const Case& c : cases) {
        const std::string folder = dir.file(std::string("p_") + c.board);
        const clitest::Result r = cli("convert " + quote(longer) +
                                      " -q --preset ssd1306-128x64 --player " + quote(folder) +
                                      " --board " + c.board);
        EXPECT_EQ(r.status, c.status) << c.board << ": " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.board << ": " << r.err;
        // A refused player must not leave even an empty folder, and there is then no frames.h to
        // look into.
        if (c.status != 0) {
            EXPECT_FALSE(std::filesystem::exists(folder)) << c.board;
            continue;
        }
        const std::string header = fixture::readText(folder + "/frames.h");
        const size_t at = header.find("#define FRAMES_SIZE ");
        ASSERT_NE(at, std::string::npos) << c.board;
        // 20 is the length of "#define FRAMES_SIZE ", so the number starts right after it, and
        // stoul stops at the first character that is not a digit. The check also proves the clip
        // long enough: a stream of 32767 bytes or less would not show that these boards go past
        // the array limit.
        EXPECT_GT(std::stoul(header.substr(at + 20)), 32767u) << c.board;
    }
}

// The decode budget is an AVR's: a player for a 32-bit board is not cut, and
// writes the stream an AVR's player writes with no budget.
TEST_F(CliStreamTest, OnlyAnAvrBoardsPlayerIsCutToTheDecodeBudget) {
    const std::string busy = dir.file("busy.avi");
    ASSERT_TRUE(fixture::writeMovingClip(busy, "MJPG", 12, 25, {128, 64}));
    // Makes a player in a folder of its own, so that runs do not meet each other's files, and
    // returns the whole text of its frames.h. The comparisons below thus cover the header's
    // figures as well as the stream's bytes.
    const auto stream = [&](const std::string& name, const std::string& args) {
        const std::string folder = dir.file(name);
        const clitest::Result r = cli("convert " + quote(busy) + " -q --preset ssd1306-128x64 " +
                                      "--rate 30 --player " + quote(folder) + " " + args);
        EXPECT_EQ(r.status, 0) << args << ": " << r.err;
        return fixture::readText(folder + "/frames.h");
    };
    const std::string uncut = stream("uncut", "--decode-budget 0");
    // Guards the loop below: if the clip were too quiet to be cut for an Uno, equal streams on the
    // other boards would prove nothing. No --board is passed here; "uno" is just the folder's
    // name.
    EXPECT_NE(stream("uno", ""), uncut) << "the busy frames were not cut for an Uno";
    for (const char* board : {"esp8266", "esp32", "rp2040"})
        EXPECT_EQ(stream(board, std::string("--board ") + board), uncut) << board;
}

// Measures the raw frames and the stream first, then sets limits exactly at those sizes and one
// byte under them, so that an error of one in the comparison shows.
TEST_F(CliStreamTest, MaxBytesRefusesDataPastTheLimitAndSaysWhatFits) {
    const std::string frames = raw();
    const std::string size = std::to_string(frames.size());
    const std::string below = std::to_string(frames.size() - 1);
    const std::string count = std::to_string(frames.size() / 512);
    std::string stream;
    {
        ASSERT_EQ(convert(dir.file("s.bin"), "--compress -q").status, 0);
        stream = fixture::readText(dir.file("s.bin"));
    }
    struct Case {
        const char* what;
        std::string output, args;
        int status;
        std::string said;
    };
    // A limit one byte under N frames of 512 holds N - 1 whole frames, and 1k is 1024 bytes, so 2
    // frames. 5000M is 5242880000 bytes, past what 32 bits can count, and is turned down as an
    // unreadable value.
    const Case cases[] = {
        {"raw frames at the limit", "out.bin", "--max-bytes " + size, 0, ""},
        {"raw frames a byte past it", "out.bin", "--max-bytes " + below, 2,
         "the first " + std::to_string(frames.size() / 512 - 1) + " of its " + count + " frames fit"},
        {"2 frames in 1K", "out.bin", "--max-bytes 1k", 2, "the first 2 of its " + count},
        // C text counts the array's bytes, what flash holds, not its text.
        {"C text of frames at the limit", "out.c", "--max-bytes " + size, 0, ""},
        {"a stream at the limit", "out.h", "--compress --max-bytes " + std::to_string(stream.size()),
         0, ""},
        {"a stream past it", "out.h", "--compress --max-bytes " + std::to_string(stream.size() - 1),
         2, "would take " + std::to_string(stream.size()) + " bytes"},
        {"no unit we know", "out.bin", "--max-bytes 12Q", 2, "such as 30000, 32K or 1M"},
        // 0 is no limit, as in a settings file.
        {"no limit", "out.bin", "--max-bytes 0", 0, ""},
        {"past 4 GB", "out.bin", "--max-bytes 5000M", 2, "such as 30000, 32K or 1M"},
    };
    for (const Case& c : cases) {
        // The folder is made anew for each case because an accepted C stream writes
        // glyphex_stream.h beside itself, and the refused case after it checks that no such file
        // is there.
        std::filesystem::remove_all(dir.file("fits"));
        std::filesystem::create_directory(dir.file("fits"));
        const std::string out = dir.file("fits") + "/" + c.output;
        // Every case starts with a file in the output's place, so a refused run can be seen to
        // have left it alone.
        std::ofstream(out) << "old";
        const clitest::Result r = convert(out, c.args);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << ": " << r.err;
        if (c.status != 0) {
            // Nothing replaced, nothing written beside.
            EXPECT_EQ(fixture::readText(out), "old") << c.what;
            EXPECT_FALSE(std::filesystem::exists(dir.file("fits") + "/glyphex_stream.h")) << c.what;
        }
    }
}

// A stream whose header declares frames of frameBytes (8 rows of pages) that
// a few bytes of records deliver: one key frame of zeros, then repeats.
std::string declaringStream(uint16_t frameBytes, uint16_t frames) {
    // Appends the low 16 bits of v, low byte first.
    const auto u16 = [](std::string& s, uint32_t v) {
        s += char(v & 0xFF);
        s += char((v >> 8) & 0xFF);
    };
    std::string s = "GXST";
    s += char(2);
    s += char(0);
    for (const uint32_t v : {uint32_t{frameBytes}, 8u, uint32_t{frameBytes}, 40u, uint32_t{frames}})
        u16(s, v);
    // The length is given because the literal holds zero bytes, and without it the string would
    // end at the first.
    s += std::string("\x02\x00\x00\x00", 4);
    u16(s, 40000);  // a frame is 40000 / 1 microseconds
    u16(s, 0);
    u16(s, 1);
    s += "\x01\x5F";  // a key frame: one fill of the whole frame with zeros
    u16(s, frameBytes);
    s += char(0);
    for (uint32_t left = frames - 1u; left > 0;) {
        const uint32_t k = std::min<uint32_t>(128, left);
        // The top bit marks a repeat and the low seven hold the count less one, so a run of 128 is
        // 0xFF. For 65534 repeats there are 511 such bytes and a last one of 126, 0xFD.
        s += char(0x80 | (k - 1));
        left -= k;
    }
    return s;
}

// The limit is on the frames a stream unpacks to, not on the size of its file, and the refusal has
// to come from the header's figures. A lowered limit is tried at exactly the raw size and one byte
// under it.
TEST_F(CliStreamTest, StreamsDeclaringMoreThanTheLimitAreRefusedBeforeAnyFrame) {
    const std::string frames = raw();
    ASSERT_EQ(convert(dir.file("s.bin"), "--compress -q").status, 0);
    const std::string good = fixture::readText(dir.file("s.bin"));
    struct Case {
        const char* what;
        std::string stream, command, args;
        int status;
        std::string said;
    };
    const std::string allowed = std::to_string(frames.size());
    // 65535 x 65472 is 4290707520, just under what 32 bits can hold, against a default limit of
    // 256 x 1024 x 1024 = 268435456. The cut stream still has its whole header, so its fault comes
    // to light at a frame and not at the start.
    const Case cases[] = {
        {"4 GB declared by 543 bytes", declaringStream(65472, 65535), "unpack", "", 2,
         "declares 65535 frames of 65472 bytes, 4290707520 bytes, more than the 268435456 "
         "allowed; --max-bytes raises the limit"},
        {"1 GB declared by 159 bytes", declaringStream(65472, 16384), "unpack", "", 2,
         "declares 16384 frames of 65472 bytes"},
        {"a stream a byte past a lowered limit", good, "unpack",
         "--max-bytes " + std::to_string(frames.size() - 1), 2, "more than the"},
        {"a stream at a lowered limit", good, "unpack", "--max-bytes " + allowed, 0, ""},
        {"a cut stream", good.substr(0, good.size() / 2), "unpack", "", 2, "truncated at frame"},
        {"no limit we know", good, "unpack", "--max-bytes 5G", 2, "such as 30000, 32K or 1M"},
        {"4 GB declared, for view", declaringStream(65472, 65535), "view", "", 2,
         "256 MB, the most view reads"},
    };
    for (const Case& c : cases) {
        const std::string in = dir.file("in.bin");
        std::ofstream(in, std::ios::binary) << c.stream;
        const std::string out = dir.file(c.command == "view" ? "out.png" : "out.bin");
        // An accepted case writes out.bin, and the cut stream after it must find none, so the
        // output is cleared before each run.
        std::filesystem::remove(out);
        // The time limit catches a run that sets about unpacking gigabytes: timeout ends it with
        // status 124, which fails the check for 2.
        const clitest::Result r =
            cli(c.command + " " + quote(in) + " -o " + quote(out) + " " + c.args, "timeout 60");
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << ": " << r.err;
        if (c.status != 0) {
            EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
        } else {
            // The accepted case here is an unpack of the good stream, so the raw frames are the
            // right thing to compare with; a view that is meant to succeed would need another
            // check.
            EXPECT_EQ(fixture::readText(out), frames) << c.what;
        }
    }
}

}  // namespace
