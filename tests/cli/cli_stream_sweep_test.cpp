// The compressed stream is lossless on real clips: every clip, by every
// algorithm, for a page-packed and a row-packed panel (and by two algorithms
// for the other layouts and sizes that are not whole blocks), converted raw
// and with --compress; the stream unpacked must be the raw frames byte for
// byte.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "imaging/binarise.h"
#include "tests/cli/cli_fixture.h"

namespace {

using clitest::quote;

// A dark sky with small stars drifting across it, each its own way:
// thresholded, its frames are mostly zero bytes with a few small values, much
// like the header of a stream.
bool writeStarClip(const std::string& path, unsigned seed, int count, double fps) {
    const cv::Size size(128, 64);
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, size);
    if (!writer.isOpened()) return false;
    std::mt19937 rng(seed);
    struct Star {
        double x, y, dx, dy;
        int w, h;
    };
    std::vector<Star> stars;
    for (int s = 0; s < 12; ++s)
        stars.push_back({double(rng() % 128), double(rng() % 64), double(rng() % 7) / 3 - 1,
                         double(rng() % 5) / 4 - 0.5, int(1 + rng() % 2), int(1 + rng() % 2)});
    for (int i = 0; i < count; ++i) {
        cv::Mat frame(size, CV_8UC3, cv::Scalar::all(0));
        for (Star& s : stars) {
            cv::rectangle(frame, cv::Rect(cv::Point(int(s.x) & 127, int(s.y) & 63), cv::Size(s.w, s.h)),
                          cv::Scalar::all(255), cv::FILLED);
            s.x = std::fmod(s.x + s.dx + 128, 128);
            s.y = std::fmod(s.y + s.dy + 64, 64);
        }
        writer.write(frame);
    }
    return true;
}

// Conway's Game of Life from a random soup on a torus, each cell 2x2 source
// pixels: gliders, blinkers and still lifes, the texture a context coder
// learns and a byte coder does not.
bool writeLifeClip(const std::string& path, unsigned seed, int count, double fps) {
    const int w = 100, h = 50;
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps,
                           cv::Size(2 * w, 2 * h));
    if (!writer.isOpened()) return false;
    std::mt19937 rng(seed);
    std::vector<uint8_t> cells(w * h), next(w * h);
    for (uint8_t& c : cells) c = rng() % 3 == 0;
    for (int i = 0; i < count; ++i) {
        cv::Mat frame(cv::Size(2 * w, 2 * h), CV_8UC3, cv::Scalar::all(0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (cells[y * w + x])
                    cv::rectangle(frame, cv::Rect(2 * x, 2 * y, 2, 2), cv::Scalar::all(255),
                                  cv::FILLED);
                int around = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (dx || dy) around += cells[(y + dy + h) % h * w + (x + dx + w) % w];
                next[y * w + x] = around == 3 || (around == 2 && cells[y * w + x]);
            }
        cells.swap(next);
        writer.write(frame);
    }
    return true;
}

class CliStreamSweepTest : public clitest::CliTest {};

TEST_F(CliStreamSweepTest, EveryClipAlgorithmAndPanelUnpacksToItsRawFrames) {
    const std::string stars = dir.file("stars.avi"), more = dir.file("more-stars.avi"),
                      moving = dir.file("moving.avi"), life = dir.file("life.avi");
    ASSERT_TRUE(writeStarClip(stars, 3, 40, 25));
    ASSERT_TRUE(writeStarClip(more, 4, 40, 25));
    ASSERT_TRUE(fixture::writeMovingClip(moving, "MJPG", 30, 25, {200, 120}));
    ASSERT_TRUE(writeLifeClip(life, 5, 40, 25));
    const std::string clips[] = {stars, more, moving, life};
    // Page memory, a 1 bit lit; rows MSB first, a 1 bit dark.
    const char* const presets[] = {"--preset ssd1306-128x64", "--preset st7920-128x64"};
    // Pages of 84 columns (a last block of 4); rows LSB first; the two
    // column-wise layouts at sizes that are no whole number of blocks.
    const char* const others[] = {"--preset pcd8544", "--preset u8g2-xbm",
                                  "--size 100x36 --rule MVBV-LURD-M-N",
                                  "--size 60x45 --rule MVBH-RDLU-L-I"};
    std::vector<std::pair<std::string, int>> panels;
    for (const char* p : presets)
        for (int a = 0; a < algorithmCount(); ++a) panels.push_back({p, a});
    for (const char* p : others)
        for (int a : {int(BinariseAlgorithm::Threshold), int(BinariseAlgorithm::FloydSteinberg)})
            panels.push_back({p, a});
    int checked = 0;
    for (const std::string& source : clips)
        for (const auto& [panel, a] : panels) {
                const std::string settings = " " + panel + " --algorithm " +
                                             algorithmOf(BinariseAlgorithm(a)).name +
                                             " --rate 15 -q";
                const std::string what = source + settings;
                const std::string raw = dir.file("raw.bin"), stream = dir.file("stream.bin"),
                                  back = dir.file("back.bin");
                ASSERT_EQ(cli("convert " + quote(source) + " -o " + quote(raw) + settings).status, 0)
                    << what;
                ASSERT_EQ(cli("convert " + quote(source) + " -o " + quote(stream) + settings +
                              " --compress")
                              .status,
                          0)
                    << what;
                const clitest::Result r = cli("unpack " + quote(stream) + " -o " + quote(back));
                ASSERT_EQ(r.status, 0) << what << ": " << r.err;
                const std::string frames = fixture::readText(raw);
                ASSERT_FALSE(frames.empty()) << what;
                EXPECT_TRUE(fixture::readText(back) == frames) << what;
                ++checked;
            }
    EXPECT_EQ(checked, 4 * (2 * algorithmCount() + 4 * 2));
}

}  // namespace
