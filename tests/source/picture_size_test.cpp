// A picture's size read from its header, and the refusal of pictures over the
// limit before anything decodes them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "core/source_choice.h"
#include "source/picture_size.h"
#include "source/probe.h"
#include "tests/source/source_fixtures.h"
#include "tests/support/encoded_clip.h"

namespace {

using fixtures::TempDir;
using Bytes = std::string;

Bytes be32(uint32_t v) {
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
Bytes le16(uint32_t v) { return {char(v), char(v >> 8)}; }
Bytes le24(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16)}; }
Bytes le32(uint32_t v) { return le16(v) + le16(v >> 16); }
Bytes be16(uint32_t v) { return {char(v >> 8), char(v)}; }

// Headers only: nothing after them decodes, so a reader that decodes to learn
// the size learns nothing from these.
Bytes pngHeader(uint32_t w, uint32_t h) {
    return Bytes("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) +
           Bytes("\x08\x00\x00\x00\x00", 5) + be32(0);
}

// A JPEG whose frame header follows an APP1 segment (as EXIF's does) and a
// run of fill bytes.
Bytes jpegHeader(uint32_t w, uint32_t h) {
    const Bytes app1 = Bytes("\xFF\xE1", 2) + be16(2 + 300) + Bytes(300, 'x');
    return Bytes("\xFF\xD8", 2) + app1 + Bytes("\xFF\xFF\xFF\xC2", 4) + be16(17) + "\x08" +
           be16(h) + be16(w) + Bytes("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
}

Bytes gifHeader(uint32_t w, uint32_t h) { return "GIF89a" + le16(w) + le16(h) + "\x80\x00\x00"; }

Bytes bmpHeader(uint32_t w, int32_t h) {
    return "BM" + le32(0) + le32(0) + le32(54) + le32(40) + le32(w) + le32(uint32_t(h)) +
           le16(1) + le16(24) + Bytes(24, '\0');
}

Bytes webpExtended(uint32_t w, uint32_t h) {
    return "RIFF" + le32(30) + "WEBP" + "VP8X" + le32(10) + Bytes(4, '\0') + le24(w - 1) +
           le24(h - 1);
}

Bytes webpLossless(uint32_t w, uint32_t h) {
    return "RIFF" + le32(30) + "WEBP" + "VP8L" + le32(10) + "\x2F" +
           le32((w - 1) | (h - 1) << 14) + Bytes(8, '\0');
}

TEST(PictureSize, IsReadFromEachFormatsHeader) {
    struct Case {
        const char* name;
        Bytes bytes;
        uint32_t width, height;
    };
    const Case cases[] = {
        {"a.png", pngHeader(12000, 12000), 12000, 12000},
        {"a.jpg", jpegHeader(20000, 5001), 20000, 5001},
        {"a.gif", gifHeader(65535, 1600), 65535, 1600},
        {"up.bmp", bmpHeader(11000, 10000), 11000, 10000},
        {"down.bmp", bmpHeader(11000, -10000), 11000, 10000},
        {"x.webp", webpExtended(16000, 9000), 16000, 9000},
        {"l.webp", webpLossless(16384, 7000), 16384, 7000},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        ASSERT_TRUE(fixtures::writeBytes(path, c.bytes));
        const auto size = declaredSize(path);
        ASSERT_TRUE(size) << c.name;
        EXPECT_EQ(size->width, c.width) << c.name;
        EXPECT_EQ(size->height, c.height) << c.name;
    }
}

// The limit is on pixels, inclusive; the message names the size and the limit.
TEST(PictureSize, RefusesOnlyPicturesOverTheLimit) {
    struct Case {
        uint32_t width, height;
        bool refused;
    };
    const Case cases[] = {
        {10000, 10000, false}, {10000, 10001, true}, {100000000, 1, false},
        {12000, 12000, true},  {65535, 65535, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.file("p.png");
        ASSERT_TRUE(fixtures::writeBytes(path, pngHeader(c.width, c.height)));
        const Result<void> size = checkPictureSize(path);
        EXPECT_EQ(!size, c.refused) << c.width << " x " << c.height;
        if (!size) {
            EXPECT_EQ(size.problem().code, ProblemCode::PictureTooLarge);
            EXPECT_EQ(size.problem().subject, path);
            EXPECT_EQ(size.problem().width, c.width);
            EXPECT_EQ(size.problem().height, c.height);
            EXPECT_EQ(size.problem().limit, kMaxSourcePixels);
        }
    }
}

// The probe (and so the window's open and the command line) refuses a large
// picture from its header: a 12,000 x 12,000 PNG, whole and valid, is
// refused in far less time than decoding it takes (39 s); a clip declares its
// size in its container and is held to the same limit; small ones open.
TEST(PictureSize, TheProbeRefusesALargePictureBeforeDecodingIt) {
    TempDir dir;
    const std::string large = dir.file("large.png");
    ASSERT_TRUE(cv::imwrite(large, cv::Mat(12000, 12000, CV_8UC1, cv::Scalar(0)),
                            {cv::IMWRITE_PNG_BILEVEL, 1}));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(readSource(large));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0);

    // The window's open goes through the same probe: refused as quickly,
    // nothing changed.
    WindowSettings s;
    s.cropX = 5;
    const auto opened = std::chrono::steady_clock::now();
    EXPECT_FALSE(chooseSourcePath(s, large));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count(),
              2.0);
    EXPECT_EQ(s.sourcePath, "");
    EXPECT_EQ(s.cropX, 5u);
    EXPECT_FALSE(s.startEnabled);

    const std::string small = dir.file("small.png");
    ASSERT_TRUE(cv::imwrite(small, cv::Mat(40, 60, CV_8UC1, cv::Scalar(0))));
    ASSERT_TRUE(readSource(small));
    EXPECT_TRUE(checkPictureSize(small));

    // A clip states its size in its container's header.
    const std::string clip = dir.file("clip.mkv");
    if (fixture::writeEncodedClip(clip, {"mpeg4", "yuv420p", {320, 240}, 0}, 2, 25)) {
        const auto size = declaredSize(clip);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, 320u);
        EXPECT_EQ(size->height, 240u);
    }
}

}  // namespace
