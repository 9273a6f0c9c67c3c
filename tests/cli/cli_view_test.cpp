// glyphex-cli view reads files from anyone: whatever it is given, it ends at
// once with a refusal or a picture, in bounded memory.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/cli/cli_fixture.h"

namespace {

using clitest::quote;
using clitest::Result;

// A program that runs past this much address space (KB) or time fails the
// test rather than the machine.
const std::string kBounded = "ulimit -v 1000000; timeout 60";

class CliViewTest : public clitest::CliTest {
protected:
    // The temporary stream closes at the end of its statement, so the bytes are written out before
    // a command gets the path. An existing file of that name is replaced.
    std::string bytesFile(const std::string& name, const std::string& bytes) {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Zeros, without using the disk.
    std::string sparseFile(const std::string& name, uintmax_t size) {
        // resize_file needs an existing file, so an empty one is made first and then extended.
        const std::string path = bytesFile(name, "");
        std::filesystem::resize_file(path, size);
        return path;
    }
};

TEST_F(CliViewTest, RefusesWhatItCannotReadOrDraw) {
    const std::string fifo = dir.file("fifo.bin");
    // Opening a pipe for reading normally blocks until a writer comes, so a program that opened
    // this one plainly would hang until the timeout.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string data;
        std::string options;
        std::string output;
        const char* says;
    };
    // Entries are built in order, so the sheet case creates big.bin before the two cases that
    // reuse it by name. Its 1250 * 9999 bytes are one frame: 9999 pixels take 1250 bytes a row. At
    // scale 32 a sheet adds 32 pixels around and between frames, so 60 frames of 8 rows stand 60 *
    // (256 + 32) + 32 = 17312 pixels high. In tall.bin each byte is a 1x8 frame, and 7500000 * 288
    // + 32 = 2160000032 passes the int limit of 2147483647.
    const Case cases[] = {
        {"a value past unsigned long",
         bytesFile("huge.c", "const uint8_t a[] = {0xFFFFFFFFFFFFFFFFFF};\n"), "--size 8x1",
         "out.png", "holds no C array of byte values"},
        {"a folder", dir.folder("folder.bin"), "--size 8x8", "out.png", "is not a regular file"},
        {"a device without end", "/dev/zero", "--size 8x8", "out.png", "is not a regular file"},
        {"a pipe without a writer", fifo, "--size 8x8", "out.png", "is not a regular file"},
        {"a file past 256 MB", sparseFile("large.bin", (uintmax_t{256} << 20) + 1), "--size 8x8",
         "out.png", "larger than 256 MB"},
        {"a sheet too large to allocate", sparseFile("big.bin", 1250 * 9999),
         "--size 9999x9999 --scale 32", "out.png", "a sheet of 320032x320032 pixels"},
        {"GIF frames too large to allocate", dir.file("big.bin"), "--size 9999x9999 --scale 32",
         "out.gif", "frames of 319968x319968 pixels are past the 65535"},
        {"PNG frames too large to allocate", dir.file("big.bin"),
         "--size 9999x9999 --scale 32 --each", "out.png", "frames of 319968x319968 pixels"},
        {"a sheet taller than an int counts", sparseFile("tall.bin", 7'500'000),
         "--size 1x8 --rule MHBV-LURD-L-N --scale 32 --columns 1", "out.png",
         "a sheet of 96x2160000032 pixels"},
        {"a sheet past 16384 pixels", sparseFile("long.bin", 60 * 8),
         "--size 8x8 --scale 32 --columns 1", "out.png", "a sheet of 320x17312 pixels"},
        {"a GIF wider than 16 bits state", sparseFile("wide.bin", 512), "--size 4096x1 --scale 32",
         "out.gif", "frames of 131072x32 pixels are past the 65535"},
        {"a frame time past 16 bits of hundredths", bytesFile("frame.bin", std::string(8, '\0')),
         "--size 8x8 --rate 1e-300", "out.gif", "--rate must lie from"},
        {"more numbered files than is sane", sparseFile("many.bin", 10001), "--size 8x1 --each",
         "out.png", "10001 frames would make as many files, more than 10000; --force"},
    };
    for (const Case& c : cases) {
        const std::string output = dir.file(c.output);
        const Result r =
            cli("view " + quote(c.data) + " " + c.options + " -o " + quote(output), kBounded);
        // Status 2 tells the program's own refusal from a run cut off by timeout, which exits with
        // 124. These checks don't stop the loop, so one failure leaves the other cases running.
        EXPECT_EQ(r.status, 2) << c.what << "\n" << r.err;
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(r.err.rfind("glyphex-cli view: ", 0), 0u) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << "\n" << r.err;
        EXPECT_FALSE(std::filesystem::exists(output)) << c.what;
        // With --each the output name gains a number, so the first numbered file must be absent
        // too.
        EXPECT_FALSE(std::filesystem::exists(dir.file("out_0001.png"))) << c.what;
    }
}

// 1600 frames of 512 x 512 pixels, 420 MB held whole, go through in far less.
TEST_F(CliViewTest, StreamsFramesToTheGif) {
    std::string bytes(1600 * 32, '\0');
    // The pattern repeats every 251 bytes, which is no multiple of the 32 bytes in a frame, so
    // neighbouring frames differ.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 37 % 251);
    const std::string data = bytesFile("long.bin", bytes), gif = dir.file("long.gif");
    // The limit counts units of 1024 bytes: 409600000 bytes, less than the 1600 * 512 * 512 =
    // 419430400 that all frames would need at a byte a pixel.
    const Result r = cli("view " + quote(data) + " --size 16x16 --scale 32 -o " + quote(gif),
                         "ulimit -v 400000; timeout 60");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("1600 frames of 16x16"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string written = fixture::readText(gif);
    // A GIF's signature and screen descriptor take 13 bytes. The check also keeps substr and
    // back() within the data.
    ASSERT_GT(written.size(), 13u);
    // Width and height are little-endian 16-bit values, so 512 is 00 02. The explicit length of 10
    // is needed because the literal contains zero bytes.
    EXPECT_EQ(written.substr(0, 10), std::string("GIF89a\x00\x02\x00\x02", 10));
    // 0x3B is the GIF trailer, which shows that the file was finished.
    EXPECT_EQ(written.back(), '\x3B');
}

// The same 10001 one-byte frames are refused without --force. The last file's number needs five
// digits, one more than the four in out_0001.png.
TEST_F(CliViewTest, WritesManyNumberedFilesWhenForced) {
    const std::string data = sparseFile("many.bin", 10001), png = dir.file("many.png");
    const Result r =
        cli("view " + quote(data) + " --size 8x1 --scale 1 --each --force -o " + quote(png));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("many_10001.png")));
}

// Data that states its frame's size (a stream's header, a named array's
// FRAME_BYTES) is drawn only when the size and rule give frames of that
// many bytes: otherwise every frame would come out shifted, without a word.
TEST_F(CliViewTest, RefusesDataWhoseStatedFrameSizeDisagrees) {
    // 12 frames of 16x12, 24 bytes each in MHBH: 288 bytes, which MHBV's 32
    // a frame would also divide.
    const std::string stream = dir.file("s.bin");
    ASSERT_EQ(cli("convert -q " + quote(clip) + " -o " + quote(stream) +
                  " --size 16x12 --rate 25 --compress")
                  .status,
              0);
    std::string bytes = fixture::readText(stream);
    // Guards the writes to byte 16 below, and the magic check after it confirms that a stream
    // header is being patched.
    ASSERT_GT(bytes.size(), 20u);
    ASSERT_EQ(bytes.substr(0, 4), "GXST");
    std::string mhbv = bytes, noRule = bytes;
    mhbv[16] = 2;    // the scan mode: MHBV
    noRule[16] = 7;  // none
    // The three macros claim 32 bytes a frame while the rule in the comment gives 2 * 12 = 24. The
    // 96 values divide evenly by both, as 3 or 4 frames, so the length alone can't expose the
    // conflict.
    const std::string named =
        "#define A_WIDTH 16u\n#define A_HEIGHT 12u\n#define A_FRAME_BYTES 32u\n"
        "/* a: 16x12 frames, rule MHBH-LURD-L-N, written by Glyphex */\n"
        "const unsigned char a[] = {" +
        [] {
            std::string v;
            for (int i = 0; i < 96; ++i) v += "0x5A, ";
            return v;
        }() +
        "};\n";
    struct Case {
        const char* what;
        std::string data, options;
        const char* says;
    };
    // The 16x16 case also fits by length, as 288 bytes would make nine frames of 32, so only the
    // size stated in the header speaks against it.
    const Case cases[] = {
        {"a stream whose size disagrees with its rule", bytesFile("mhbv.bin", mhbv), "",
         "states frames of 24 bytes, but 16x12 in MHBV-LURD-L-N takes 32"},
        {"a stream whose header names no rule", bytesFile("norule.bin", noRule), "",
         "its header names no rule"},
        {"a stream drawn at another size", stream, "--size 16x16", "leave out --size"},
        {"a named array whose frame bytes disagree", bytesFile("a.h", named), "",
         "states frames of 32 bytes, but 16x12 in MHBH-LURD-L-N takes 24"},
    };
    for (const Case& c : cases) {
        const std::string out = dir.file("out.png");
        const Result r = cli("view " + quote(c.data) + " " + c.options + " -o " + quote(out));
        EXPECT_EQ(r.status, 2) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << "\n" << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
    }
    // As written, both are drawn, and said so on stderr alone.
    const Result r = cli("view " + quote(stream) + " -o " + quote(dir.file("s.png")));
    ASSERT_EQ(r.status, 0) << r.err;
    // No --size or --rule was given, so both come from the stream's header.
    EXPECT_NE(r.err.find("12 frames of 16x12 (MHBH-LURD-L-N)"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

}  // namespace
