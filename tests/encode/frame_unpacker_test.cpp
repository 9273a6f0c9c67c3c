// Reading bytes back: the unpacker undoes the packer for every rule, the C
// reader finds the bytes of our arrays and of hand-written ones, and the GIF
// writer's frames decode to its input.
#include "encode/frame_unpacker.h"

#include <gtest/gtest.h>

#include <opencv2/videoio.hpp>
#include <random>

#include "encode/c_array_reader.h"
#include "encode/data_file.h"
#include "encode/frame_packer.h"
#include "encode/gif_writer.h"
#include "tests/encode/test_files.h"
#include "tests/support/art_frame.h"

namespace {

// Pixels are either 0 or 255, the two values a frame read back is compared in. The seed fixes the
// picture, so a failing case fails again with the same pixels. OpenCV takes rows first, hence H
// before W.
cv::Mat randomFrame(int W, int H, unsigned seed) {
    std::mt19937 random(seed);
    cv::Mat m(H, W, CV_8UC1);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) m.at<uint8_t>(y, x) = random() % 2 ? 255 : 0;
    return m;
}

// Six sizes by four modes, four directions and two bit orders make 192 round trips. Sides such as
// 13 and 5 leave the last byte of a row or column part filled, and unequal sides show up a swap of
// width and height.
TEST(FrameUnpacker, UndoesThePackerForEveryRule) {
    const cv::Size sizes[] = {{1, 1}, {8, 8}, {13, 5}, {5, 13}, {16, 9}, {17, 24}};
    unsigned seed = 1;
    for (const cv::Size& size : sizes) {
        const cv::Mat frame = randomFrame(size.width, size.height, seed++);
        for (ScanMode mode : {MHBH, MVBV, MHBV, MVBH})
            for (ScanDirection direction : {LURD, RULD, LDRU, RDLU})
                for (BitOrder bits : {LsbFirst, MsbFirst}) {
                    const ModuloRule rule{mode, direction, bits, Forward};
                    OutputParams p;
                    p.outWidth = size.width;
                    p.outHeight = size.height;
                    p.scanMode = mode;
                    p.scanDirection = direction;
                    p.bitOrder = bits;
                    // The direction is undone on one side alone: orientFrame turns the picture
                    // before packing, while unpackFrame takes the direction from the rule and has
                    // to return the picture unturned.
                    const auto bytes = packFrame(orientFrame(frame, direction), p);
                    ASSERT_TRUE(bytes);
                    const cv::Mat back = unpackFrame(bytes->data(), size.width, size.height, rule);
                    // Sizes first, since OpenCV throws when it compares matrices of unequal size.
                    ASSERT_EQ(back.size(), frame.size());
                    EXPECT_EQ(cv::countNonZero(back != frame), 0)
                        << ruleCode(rule) << " at " << size.width << "x" << size.height;
                }
    }
}

// Ten pixels take two bytes a row, lowest bit leftmost. In the last row 0x31 sets bits 0, 4 and 5,
// and 0x02 sets bit 1 of the second byte, which is column 8 + 1 = 9. A default ModuloRule has to
// mean this layout.
TEST(FrameUnpacker, ReadsAWorkedExample) {
    // 10 x 3, MHBH LURD L: the packer's worked example read back.
    const uint8_t bytes[] = {0x07, 0x02, 0x02, 0x01, 0x31, 0x02};
    const cv::Mat expected = fixture::frameFromArt({
        "###......#",
        ".#......#.",
        "#...##...#",
    });
    const cv::Mat back = unpackFrame(bytes, 10, 3, ModuloRule{});
    EXPECT_EQ(cv::countNonZero(back != expected), 0);
}

TEST(CArrayReader, FindsTheBytesOfEachArray) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> arrays;
        std::optional<uint32_t> firstMs;
    };
    // Numbers that are not data sit close to the data here: frame numbers and 0x99 in comments,
    // the 3 between the brackets. Nested rows join into one list, and a single 300 drops its whole
    // array, although the 1 before it would fit.
    const Case cases[] = {
        {"ours, unnamed",
         "const unsigned char LCDData[] = {\r\n\t\r\n//frame 1\r\n\t0x07,0x0A,\r\n//frame 2\r\n\t"
         "0xFF,0x00,\r\n};",
         {{"LCDData", {0x07, 0x0A, 0xFF, 0x00}}},
         std::nullopt},
        {"named rows, two arrays",
         "/* a 1x2 */\n#define A_FRAME_MS 40u\nstatic const uint8_t a[][A_FRAME_BYTES] PROGMEM = "
         "{\n\t{ /* frame 1 */\n\t\t0x01,\n\t},\n\t{ /* frame 2 0x99 */\n\t\t0x02,\n\t},\n};\n"
         "const uint8_t b[] = { 0x03, 4, 0x05u };\n",
         {{"a", {0x01, 0x02}}, {"b", {0x03, 0x04, 0x05}}},
         40},
        {"hand-written, line comments",
         "// logo\nconst unsigned char logo [ 3 ] = { 0xaa, // top\n 0xBB, 0xcc };",
         {{"logo", {0xAA, 0xBB, 0xCC}}},
         std::nullopt},
        {"values past a byte are no byte array", "int x[] = {1, 300};", {}, std::nullopt},
        {"no array", "int main(void) { return 0; }", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto arrays = readCArrays(c.text);
        ASSERT_EQ(arrays.size(), c.arrays.size()) << c.name;
        for (size_t i = 0; i < arrays.size(); ++i) {
            EXPECT_EQ(arrays[i].name, c.arrays[i].first) << c.name;
            EXPECT_EQ(arrays[i].bytes, c.arrays[i].second) << c.name;
        }
        // The time is checked on the first array alone, and two cases expect no array at all.
        if (!arrays.empty()) {
            EXPECT_EQ(arrays[0].frameMs, c.firstMs) << c.name;
        }
    }
    // Comments give no bytes, yet the rule code stands nowhere else in this text, so the reader
    // must still look inside them for it.
    const auto stated = readCArrays(
        "/* clip: 84x48 frames, rule MHBV-RULD-M-N, written by Glyphex */\n"
        "#define CLIP_WIDTH 84u\n#define CLIP_HEIGHT 48u\nconst uint8_t clip[] = {0x01};\n");
    ASSERT_EQ(stated.size(), 1u);
    EXPECT_EQ(stated[0].width, 84u);
    EXPECT_EQ(stated[0].height, 48u);
    EXPECT_EQ(stated[0].ruleCode, "MHBV-RULD-M-N");
}

// Delays are whole hundredths of a second, rounded on the running total. At 30 a second the frames
// end at 3.33, 6.67 and 10, rounded to 3, 7 and 10, which leaves delays of 3, 4 and 3.
TEST(GifWriter, DelaysKeepTheClipsTime) {
    EXPECT_EQ(gifDelays(3, 30), (std::vector<int>{3, 4, 3}));
    EXPECT_EQ(gifDelays(4, 25), (std::vector<int>{4, 4, 4, 4}));
    EXPECT_EQ(gifDelays(2, 200), (std::vector<int>{2, 2}));  // viewers stretch shorter ones
}

// Frames large and busy enough to fill the LZW dictionary several times read
// back through the decoder OpenCV's video input uses.
TEST(GifWriter, FramesDecodeToTheirIndices) {
    ScratchDir dir;
    // Colours are red, green, blue here. Red and blue are both present because black and white
    // would look the same with those channels swapped.
    const GifPalette palette{cv::Vec3b{0, 0, 0}, cv::Vec3b{255, 255, 255}, cv::Vec3b{255, 0, 0},
                             cv::Vec3b{0, 0, 255}};
    std::vector<cv::Mat> frames;
    for (unsigned seed : {7u, 8u, 9u}) {
        std::mt19937 random(seed);
        cv::Mat m(120, 200, CV_8UC1);
        // Stripes ten pixels wide give long repeats in the first 50 columns; the noise after them
        // keeps adding new sequences to the dictionary.
        for (int y = 0; y < m.rows; ++y)
            for (int x = 0; x < m.cols; ++x)
                m.at<uint8_t>(y, x) = static_cast<uint8_t>(x < 50 ? (x / 10) % 4 : random() % 4);
        frames.push_back(m);
    }
    const auto bytes = gifBytes(frames, {10, 10, 10}, palette);
    const std::string path = dir.file("frames.gif");
    writeFile(path, std::string(bytes.begin(), bytes.end()));
    cv::VideoCapture capture(path);
    ASSERT_TRUE(capture.isOpened());
    for (size_t i = 0; i < frames.size(); ++i) {
        cv::Mat read;
        ASSERT_TRUE(capture.read(read)) << "frame " << i;
        ASSERT_EQ(read.size(), frames[i].size());
        int wrong = 0;
        for (int y = 0; y < read.rows; ++y)
            for (int x = 0; x < read.cols; ++x) {
                const cv::Vec3b bgr = read.at<cv::Vec3b>(y, x);
                const cv::Vec3b rgb = palette[frames[i].at<uint8_t>(y, x)];
                // The comparison binds looser than the sums, so each pixel adds 0 or 1. A total
                // difference of 24 passes as decoder rounding; a wrong index cannot, as the
                // closest two palette colours, such as black and red, differ by 255.
                wrong += std::abs(bgr[2] - rgb[0]) + std::abs(bgr[1] - rgb[1]) +
                             std::abs(bgr[0] - rgb[2]) >
                         24;
            }
        EXPECT_EQ(wrong, 0) << "frame " << i;
    }
}

}  // namespace
