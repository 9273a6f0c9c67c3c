// The one check both front ends make of a source before a run: what the path
// is, whether it opens, and what its probe gives.
#include "core/source_check.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <opencv2/imgcodecs.hpp>

#include "tests/support/clip_fixture.h"

namespace {

void writeText(const std::string& path, const std::string& text) {
    // The unnamed stream closes at the end of this statement, so the file is whole on disk before
    // a check opens it. Binary mode keeps a PNG header's bytes as given.
    std::ofstream(path, std::ios::binary) << text;
}

// A PNG's signature and header alone, declaring w x h.
std::string pngHeader(uint32_t w, uint32_t h) {
    // PNG holds its integers high byte first: 12000 is 0x2EE0, written as 00 00 2E E0. The braces
    // build the string from four chars, so zero bytes stay in it.
    const auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // Lengths are given for the literals because the second holds zero bytes, which would
    // otherwise end it early. The header's length of 13 is two sizes of 4 bytes and the 5 bytes
    // after them. The last be32(0) fills the CRC's place, and no picture data follows.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) +
           std::string("\x08\x00\x00\x00\x00", 5) + be32(0);
}

// Each path goes through sourceKindCheck and then checkSource, without and with settings to fill.
// The two expected answers differ only for the text file named as a clip, which passes as a path
// and is refused on opening.
TEST(SourceCheck, EachKindOfPathIsRefusedForWhatItIs) {
    fixture::TempDir dir;
    struct Case {
        const char* what;
        std::function<std::string()> make;  // the source's path
        SourceRefusal kind;                 // what the path is
        SourceRefusal whole;                // and the whole check
    };
    // The makers run inside the loop, so a case's file appears just before its checks. They hold
    // dir by reference, which is why it is declared first and outlives them.
    const Case cases[] = {
        {"missing", [&] { return dir.file("none.avi"); }, SourceRefusal::NotThere,
         SourceRefusal::NotThere},
        {"a folder", [&] { return dir.folder("clips"); }, SourceRefusal::Folder,
         SourceRefusal::Folder},
        {"a named pipe",
         [&] {
             const std::string fifo = dir.file("pipe");
             // Nothing ever writes to this pipe, and an ordinary open for reading would wait for a
             // writer, so the refusal has to come before such an open.
             EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
             return fifo;
         },
         SourceRefusal::NamedPipe, SourceRefusal::NamedPipe},
        {"a character device", [] { return std::string("/dev/null"); }, SourceRefusal::CharacterDevice,
         SourceRefusal::CharacterDevice},
        {"too large",
         [&] {
             writeText(dir.file("large.png"), pngHeader(12000, 12000));
             return dir.file("large.png");
         },
         SourceRefusal::TooLarge, SourceRefusal::TooLarge},
        {"no video",
         [&] {
             writeText(dir.file("notes.avi"), "not a clip\n");
             return dir.file("notes.avi");
         },
         SourceRefusal::None, SourceRefusal::Unopenable},
        // A sequence is there when its first picture is.
        {"a sequence",
         [&] {
             // Only picture 1 is written, and the path handed back is the pattern, which itself
             // names no file on disk.
             EXPECT_TRUE(cv::imwrite(dir.file("f_001.png"), fixture::movingFrame(1, {32, 24})));
             return dir.file("f_%03d.png");
         },
         SourceRefusal::None, SourceRefusal::None},
        {"a clip",
         [&] {
             EXPECT_TRUE(fixture::writeNumberedClip(dir.file("clip.avi"), 3, 10));
             return dir.file("clip.avi");
         },
         SourceRefusal::None, SourceRefusal::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made once and kept: the maker has side effects, and the problem's subject is compared
        // with this same path.
        const std::string path = c.make();
        const SourceCheck kind = sourceKindCheck(path);
        EXPECT_EQ(kind.refusal, c.kind);
        // Only a picture too large says more: its size and the limit.
        if (c.kind == SourceRefusal::TooLarge) {
            // Asserted, not expected, because the lines below dereference it.
            ASSERT_TRUE(kind.problem);
            EXPECT_EQ(kind.problem->code, ProblemCode::PictureTooLarge);
            EXPECT_EQ(kind.problem->subject, path);
            EXPECT_EQ(kind.problem->width, 12000u);
            EXPECT_EQ(kind.problem->height, 12000u);
        } else {
            EXPECT_FALSE(kind.problem);
        }
        // Opened only, then probed into the settings: the same answer.
        EXPECT_EQ(checkSource(path).refusal, c.whole);
        WindowSettings probed;
        // A marker for the refused cases: a refusal must leave sourcePath as it was, and only an
        // accepted source may replace it.
        probed.sourcePath = "before";
        const SourceCheck whole = checkSource(path, &probed);
        EXPECT_EQ(whole.refusal, c.whole);
        // Unopenable carries no problem either, so a caller has to read the refusal and not wait
        // for a problem to appear.
        EXPECT_EQ(whole.problem.has_value(), c.whole == SourceRefusal::TooLarge);
        EXPECT_EQ(probed.sourcePath, whole.ok() ? path : "before");
    }
}

TEST(SourceCheck, TheProbeGoesIntoTheSettingsAndTheFacts) {
    fixture::TempDir dir;
    const std::string clip = dir.file("clip.avi"), picture = dir.file("still.png");
    // Width, height, frame count and rate all differ, so a mix-up of fields shows. 12.5 is exact
    // in binary, which lets the rate be compared with plain equality below.
    ASSERT_TRUE(fixture::writeNumberedClip(clip, 4, 12.5, {80, 48}));
    ASSERT_TRUE(cv::imwrite(picture, fixture::movingFrame(1, {30, 20})));

    WindowSettings s;
    ProbeFacts facts;
    ASSERT_TRUE(checkSource(clip, &s, &facts).ok());
    EXPECT_EQ(s.sourcePath, clip);
    EXPECT_EQ(s.sourceWidth, 80u);
    EXPECT_EQ(s.sourceHeight, 48u);
    EXPECT_EQ(s.frameCount, 4);
    EXPECT_EQ(s.sourceRate, 12.5);
    // The crop starts as wide as the source, not at zero.
    EXPECT_EQ(s.cropWidth, 80u);
    EXPECT_EQ(facts.probe.width, 80u);
    EXPECT_EQ(facts.codec, "MJPG");
    EXPECT_FALSE(facts.still);

    // The settings may be null while the facts are still wanted. The facts object is the clip's,
    // used again, so still must turn from false to true and the width from 80 to 30.
    ASSERT_TRUE(checkSource(picture, nullptr, &facts).ok());
    EXPECT_TRUE(facts.still);
    EXPECT_EQ(facts.probe.width, 30u);
}

}  // namespace
