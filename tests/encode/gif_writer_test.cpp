// The GIF writer: its bytes, frames given a row at a time, the sizes a GIF can
// state, and delays at any rate.
#include "encode/gif_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <opencv2/videoio.hpp>
#include <random>
#include <sstream>

#include "tests/encode/test_files.h"

namespace {

const GifPalette kPalette{cv::Vec3b{1, 2, 3}, cv::Vec3b{250, 251, 252}, cv::Vec3b{16, 32, 48},
                          cv::Vec3b{1, 2, 3}};

// Rows of palette indices, one digit each.
cv::Mat indexArt(const std::vector<std::string>& rows) {
    cv::Mat m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()), CV_8UC1);
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x)
            m.at<uint8_t>(y, x) = static_cast<uint8_t>(rows[y][x] - '0');
    return m;
}

cv::Mat randomIndices(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    cv::Mat m(height, width, CV_8UC1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) m.at<uint8_t>(y, x) = static_cast<uint8_t>(random() % 4);
    return m;
}

TEST(GifWriter, WritesKnownBytes) {
    const std::vector<cv::Mat> frames{indexArt({"01233", "22110", "30303"}),
                                      indexArt({"00000", "00000", "00001"})};
    const std::vector<uint8_t> expected{
        // GIF89a, 5 x 3, a global table of four colours
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x05, 0x00, 0x03, 0x00, 0x91, 0x00, 0x00, 0x01, 0x02,
        0x03, 0xFA, 0xFB, 0xFC, 0x10, 0x20, 0x30, 0x01, 0x02, 0x03,
        // loop for ever
        0x21, 0xFF, 0x0B, 0x4E, 0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x45, 0x32, 0x2E, 0x30, 0x03,
        0x01, 0x00, 0x00, 0x00,
        // frame 1: 7 hundredths, then its LZW data
        0x21, 0xF9, 0x04, 0x04, 0x07, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00,
        0x03, 0x00, 0x00, 0x02, 0x08, 0x44, 0x34, 0x23, 0x12, 0x01, 0xF3, 0x1E, 0x29, 0x00,
        // frame 2: 300 hundredths
        0x21, 0xF9, 0x04, 0x04, 0x2C, 0x01, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00,
        0x03, 0x00, 0x00, 0x02, 0x04, 0x84, 0x8F, 0x18, 0x54, 0x00,
        // trailer
        0x3B};
    EXPECT_EQ(gifBytes(frames, {7, 300}, kPalette), expected);
}

// Frames given a row at a time, large enough that the file goes out in several
// pieces, decode to their indices (through the reader OpenCV's video input
// uses) and give the bytes of the same frames given whole.
TEST(GifWriter, FramesGivenByRowsDecodeToTheirIndices) {
    const GifPalette palette{cv::Vec3b{0, 0, 0}, cv::Vec3b{255, 255, 255}, cv::Vec3b{255, 0, 0},
                             cv::Vec3b{0, 0, 255}};
    std::vector<cv::Mat> frames;
    for (unsigned seed : {1u, 2u, 3u}) frames.push_back(randomIndices(640, 400, seed));
    const std::vector<int> delays{4, 4, 5};
    ScratchDir dir;
    const std::string path = dir.file("rows.gif");
    {
        std::ofstream out(path, std::ios::binary);
        GifWriter gif(out);
        ASSERT_TRUE(gif.begin(640, 400, palette, true));
        std::vector<uint8_t> row(640);
        for (size_t i = 0; i < frames.size(); ++i)
            gif.frame(delays[i], [&](int y) {
                std::copy_n(frames[i].ptr<uint8_t>(y), row.size(), row.begin());
                return row.data();
            });
        ASSERT_TRUE(gif.finish());
    }
    const std::string written = readText(path);
    ASSERT_GT(written.size(), 3u * 64 * 1024);
    const std::vector<uint8_t> whole = gifBytes(frames, delays, palette);
    EXPECT_TRUE(std::vector<uint8_t>(written.begin(), written.end()) == whole);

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
                wrong += std::abs(bgr[2] - rgb[0]) + std::abs(bgr[1] - rgb[1]) +
                             std::abs(bgr[0] - rgb[2]) >
                         24;
            }
        EXPECT_EQ(wrong, 0) << "frame " << i;
    }
}

// Where each frame of a GIF lies on the screen, and whether it has a
// transparent index, read from its graphic controls and image descriptors.
struct Placed {
    int x, y, width, height;
    bool transparent;
    bool operator==(const Placed&) const = default;
};
std::vector<Placed> placements(const std::vector<uint8_t>& gif) {
    std::vector<Placed> out;
    size_t at = 13 + 12;  // header, screen, four colours
    bool transparent = false;
    const auto u16 = [&](size_t i) { return gif[i] | gif[i + 1] << 8; };
    while (at < gif.size() && gif[at] != 0x3B) {
        if (gif[at] == 0x21) {
            if (gif[at + 1] == 0xF9) transparent = gif[at + 3] & 1;
            at += 2;
            while (gif[at] != 0) at += gif[at] + 1u;
            ++at;
            continue;
        }
        out.push_back({u16(at + 1), u16(at + 3), u16(at + 5), u16(at + 7), transparent});
        at += 11;  // the descriptor and the LZW code size
        while (gif[at] != 0) at += gif[at] + 1u;
        ++at;
    }
    return out;
}

// Every frame read back through FFmpeg's GIF decoder (OpenCV's video input)
// shows the frame given, in the palette's colours, exactly.
void expectDecodesTo(const std::vector<uint8_t>& gif, const std::vector<cv::Mat>& frames,
                     const GifPalette& palette, const std::string& what) {
    ScratchDir dir;
    const std::string path = dir.file("frames.gif");
    writeFile(path, std::string(gif.begin(), gif.end()));
    cv::VideoCapture capture(path);
    ASSERT_TRUE(capture.isOpened()) << what;
    for (size_t i = 0; i < frames.size(); ++i) {
        cv::Mat read;
        ASSERT_TRUE(capture.read(read)) << what << ", frame " << i;
        ASSERT_EQ(read.size(), frames[i].size()) << what;
        int wrong = 0;
        for (int y = 0; y < read.rows; ++y)
            for (int x = 0; x < read.cols; ++x) {
                const cv::Vec3b rgb = palette[frames[i].at<uint8_t>(y, x)];
                wrong += read.at<cv::Vec3b>(y, x) != cv::Vec3b(rgb[2], rgb[1], rgb[0]);
            }
        EXPECT_EQ(wrong, 0) << what << ", frame " << i;
    }
}

const GifPalette kDistinct{cv::Vec3b{0, 0, 0}, cv::Vec3b{255, 255, 255}, cv::Vec3b{255, 0, 0},
                           cv::Vec3b{0, 0, 255}};

// A frame after the first stores only the rectangle that changed; one that
// did not change stores a single pixel; unchanged pixels inside the rectangle
// are transparent where that codes shorter.
TEST(GifWriter, StoresOnlyTheChangedRectangle) {
    struct Case {
        const char* what;
        std::vector<std::string> before, after;
        int unused;
        Placed placed;
    };
    const std::vector<std::string> blank(6, "00000000");
    const Case cases[] = {
        {"one pixel", blank, {"00000000", "00000000", "00010000", "00000000", "00000000", "00000000"},
         -1, {3, 2, 1, 1, false}},
        {"two corners span the frame", blank,
         {"10000000", "00000000", "00000000", "00000000", "00000000", "00000002"}, -1,
         {0, 0, 8, 6, false}},
        {"a column", blank,
         {"00000000", "00000100", "00000100", "00000100", "00000000", "00000000"}, 3,
         {5, 1, 1, 3, false}},
        {"nothing changed", blank, blank, 3, {0, 0, 1, 1, false}},
        // A busy rectangle with two pixels changed in it: the rest transparent.
        {"two changes in a busy frame",
         {"12121212", "21212121", "12121212", "21212121", "12121212", "21212121"},
         {"02121212", "21212121", "12121212", "21212121", "12121212", "21212120"}, 3,
         {0, 0, 8, 6, true}},
    };
    for (const Case& c : cases) {
        const std::vector<cv::Mat> frames{indexArt(c.before), indexArt(c.after)};
        const auto bytes = gifBytes(frames, {5, 5}, kDistinct, c.unused);
        const std::vector<Placed> placed = placements(bytes);
        ASSERT_EQ(placed.size(), 2u) << c.what;
        EXPECT_EQ(placed[0], (Placed{0, 0, 8, 6, false})) << c.what;
        EXPECT_EQ(placed[1], c.placed) << c.what << ": " << placed[1].x << "," << placed[1].y
                                       << " " << placed[1].width << "x" << placed[1].height
                                       << (placed[1].transparent ? " transparent" : "");
        expectDecodesTo(bytes, frames, kDistinct, c.what);
    }
}

// Frames that change in patches of every size and density, over one another,
// with and without a free index, decode to themselves; the changed rectangles
// keep the file well below every frame stored whole.
TEST(GifWriter, ChangedRectanglesDecodeToTheirFrames) {
    for (const int unused : {-1, 3}) {
        std::mt19937 random(static_cast<unsigned>(unused + 10));
        const int colours = unused < 0 ? 4 : 3;
        std::vector<cv::Mat> frames{randomIndices(96, 64, 5)};
        if (unused >= 0) frames[0].setTo(1, frames[0] == 3);
        for (int i = 0; i < 30; ++i) {
            cv::Mat next = frames.back().clone();
            const int w = 1 + int(random() % 40), h = 1 + int(random() % 30);
            const int x0 = int(random() % unsigned(96 - w + 1)), y0 = int(random() % unsigned(64 - h + 1));
            const unsigned density = 1 + random() % 4;  // a share of the patch's pixels
            for (int y = y0; y < y0 + h; ++y)
                for (int x = x0; x < x0 + w; ++x)
                    if (random() % density == 0)
                        next.at<uint8_t>(y, x) = static_cast<uint8_t>(random() % unsigned(colours));
            if (i % 10 == 9) next = frames.back().clone();  // now and then none at all
            frames.push_back(next);
        }
        const std::vector<int> delays(frames.size(), 4);
        const auto bytes = gifBytes(frames, delays, kDistinct, unused);
        const std::string what = unused < 0 ? "no free index" : "index 3 free";
        expectDecodesTo(bytes, frames, kDistinct, what);
        size_t whole = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            std::ostringstream out;
            GifWriter gif(out);
            ASSERT_TRUE(gif.begin(96, 64, kDistinct, false));
            gif.frame(frames[i], 4);
            ASSERT_TRUE(gif.finish());
            whole += out.str().size();
        }
        EXPECT_LT(bytes.size() * 3, whole) << what;
    }
}

// A GIF states each side in 16 bits: a larger side would wrap to a small one.
TEST(GifWriter, RefusesSidesAGifCannotState) {
    struct Case {
        int width, height;
        bool fits;
    };
    const Case cases[] = {{65535, 1, true},  {1, 65535, true},   {65536, 1, false},
                          {1, 65536, false}, {131072, 1, false}, {0, 5, false}};
    for (const Case& c : cases) {
        std::ostringstream out;
        GifWriter gif(out);
        EXPECT_EQ(gif.begin(c.width, c.height, kPalette, false), c.fits)
            << c.width << "x" << c.height;
        if (!c.fits) {
            EXPECT_TRUE(out.str().empty());
        }
        if (c.width == 0) continue;
        const auto bytes =
            gifBytes({cv::Mat(c.height, c.width, CV_8UC1, cv::Scalar(1))}, {10}, kPalette);
        if (!c.fits) {
            EXPECT_TRUE(bytes.empty()) << c.width << "x" << c.height;
            continue;
        }
        ASSERT_GT(bytes.size(), 10u);
        EXPECT_EQ(bytes[6] | bytes[7] << 8, c.width);
        EXPECT_EQ(bytes[8] | bytes[9] << 8, c.height);
    }
}

TEST(GifWriter, DelaysStayWithinWhatAGifHolds) {
    struct Case {
        double fps;
        size_t count;
        std::vector<int> delays;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {30, 3, {3, 4, 3}},
        {0.0015, 3, {65535, 65535, 65535}},  // 666.67 s a frame: held at 655.35
        {1e-300, 3, {65535, 65535, 65535}},
        {std::numeric_limits<double>::denorm_min(), 2, {65535, 65535}},
        {1e300, 3, {2, 2, 2}},
        // No rate: 10 a second.
        {0, 2, {10, 10}},
        {-5, 2, {10, 10}},
        {inf, 2, {10, 10}},
        {nan, 2, {10, 10}},
    };
    for (const Case& c : cases) EXPECT_EQ(gifDelays(c.count, c.fps), c.delays) << c.fps;

    // The clip's time stays right over many frames, however long.
    GifDelays delays(7);
    long shown = 0;
    for (int i = 0; i < 100000; ++i) shown += delays.next();
    EXPECT_EQ(shown, std::lround(100000 * 100.0 / 7));
}

}  // namespace
