// A stream file unpacked to raw frames: what lands, and what is refused or
// stopped before the output is touched.
#include "core/stream_unpack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "encode/frame_stream.h"
#include "tests/support/clip_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

void writeBytes(const std::string& path, const Bytes& bytes) {
    // The temporary stream is closed when the statement ends, so the bytes can be read back at
    // once.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces are the end-of-stream iterator. A file that cannot be opened reads as an
    // empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(StreamUnpack, TheFramesLandOrTheOutputStaysAsItWas) {
    fixture::TempDir dir;
    StreamHead head;
    head.width = 16;
    head.height = 8;
    // One bit a pixel: 16 x 8 / 8 is 16 bytes.
    head.frameBytes = 16;
    head.frameMs = 40;
    head.rule = {MHBV, LURD, LsbFirst, Forward};
    StreamEncoder encoder(head, 0);
    Bytes raw;
    for (uint8_t f = 0; f < 3; ++f) {
        // Frames are filled with 0x00, 0x11 and 0x22, so a lost or swapped one shows. The
        // parentheses matter: braces would make a vector of two bytes.
        const Bytes frame(16, static_cast<uint8_t>(0x11 * f));
        ASSERT_TRUE(encoder.add(frame.data()));
        raw.insert(raw.end(), frame.begin(), frame.end());
    }
    const std::string stream = dir.file("clip.bin"), notes = dir.file("notes.bin");
    writeBytes(stream, encoder.takeAll());
    writeBytes(notes, Bytes{'n', 'o', 't', 'e', 's'});
    const std::string out = dir.file("out.raw");
    std::atomic<bool> stop{false};
    using Stage = UnpackOutcome::Stage;

    UnpackOutcome u = unpackStreamFile(stream, out, 1 << 20, stop);
    EXPECT_EQ(u.stage, Stage::Written);
    EXPECT_TRUE(u.landed);
    EXPECT_FALSE(u.direct);
    EXPECT_EQ(u.written, raw.size());
    EXPECT_EQ(readText(out), std::string(raw.begin(), raw.end()));

    // A marker for all the calls below that must not write here. It is read back once, after the
    // stop, and so covers the refusals as well.
    writeBytes(out, Bytes{'o', 'l', 'd'});
    // The stream over itself, a file that holds none, a limit below its frames.
    u = unpackStreamFile(stream, stream, 1 << 20, stop);
    EXPECT_EQ(u.stage, Stage::Clash);
    ASSERT_TRUE(u.problem);
    EXPECT_EQ(u.problem->code, ProblemCode::ClashIsRead);
    EXPECT_EQ(unpackStreamFile(notes, out, 1 << 20, stop).stage, Stage::NotAStream);
    EXPECT_EQ(unpackStreamFile(dir.file("none.bin"), out, 1 << 20, stop).stage, Stage::Unreadable);
    // The three frames need 3 x 16 = 48 bytes, 8 more than this limit.
    u = unpackStreamFile(stream, out, 40, stop);
    EXPECT_EQ(u.stage, Stage::BadStream);
    ASSERT_TRUE(u.problem);
    EXPECT_EQ(u.problem->code, ProblemCode::StreamDeclaresTooMuch);
    // A stop: nothing lands.
    stop = true;
    u = unpackStreamFile(stream, out, 1 << 20, stop);
    // A stopped run still reports Written, so the stage alone does not say that the output is
    // there; landed does.
    EXPECT_EQ(u.stage, Stage::Written);
    EXPECT_FALSE(u.landed);
    EXPECT_EQ(readText(out), "old");
    // A device takes the frames as they come.
    stop = false;
    u = unpackStreamFile(stream, "/dev/null", 1 << 20, stop);
    EXPECT_TRUE(u.direct);
    EXPECT_TRUE(u.landed);
}

}  // namespace
