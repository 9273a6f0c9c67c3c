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
    std::string bytesFile(const std::string& name, const std::string& bytes) {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Zeros, without using the disk.
    std::string sparseFile(const std::string& name, uintmax_t size) {
        const std::string path = bytesFile(name, "");
        std::filesystem::resize_file(path, size);
        return path;
    }
};

TEST_F(CliViewTest, RefusesWhatItCannotReadOrDraw) {
    const std::string fifo = dir.file("fifo.bin");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string data;
        std::string options;
        std::string output;
        const char* says;
    };
    const Case cases[] = {
        {"a value past unsigned long",
         bytesFile("huge.c", "const uint8_t a[] = {0xFFFFFFFFFFFFFFFFFF};\n"), "--size 8x1",
         "out.png", "holds no C array of byte values"},
        {"a folder", dir.folder("folder.bin"), "--size 8x8", "out.png", "is not a regular file"},
        {"a device without end", "/dev/zero", "--size 8x8", "out.png", "is not a regular file"},
        {"a pipe without a writer", fifo, "--size 8x8", "out.png", "is not a regular file"},
        {"a file past 256 MB", sparseFile("large.bin", (uintmax_t{256} << 20) + 1), "--size 8x8",
         "out.png", "larger than 256 MB"},
        {"a frame time past 16 bits of hundredths", bytesFile("frame.bin", std::string(8, '\0')),
         "--size 8x8 --rate 1e-300", "out.gif", "--rate must lie from"},
    };
    for (const Case& c : cases) {
        const std::string output = dir.file(c.output);
        const Result r =
            cli("view " + quote(c.data) + " " + c.options + " -o " + quote(output), kBounded);
        EXPECT_EQ(r.status, 2) << c.what << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("glyphex-cli view: ", 0), 0u) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << "\n" << r.err;
        EXPECT_FALSE(std::filesystem::exists(output)) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out_0001.png"))) << c.what;
    }
}

}  // namespace
