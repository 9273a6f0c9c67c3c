// The compressed stream is lossless on real clips: every clip, by every
// algorithm, for a page-packed and a row-packed panel, converted raw and
// with --compress; the stream unpacked must be the raw frames byte for byte.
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

class CliStreamSweepTest : public clitest::CliTest {};

TEST_F(CliStreamSweepTest, EveryClipAlgorithmAndPanelUnpacksToItsRawFrames) {
    const std::string stars = dir.file("stars.avi"), more = dir.file("more-stars.avi"),
                      moving = dir.file("moving.avi");
    ASSERT_TRUE(writeStarClip(stars, 3, 40, 25));
    ASSERT_TRUE(writeStarClip(more, 4, 40, 25));
    ASSERT_TRUE(fixture::writeMovingClip(moving, "MJPG", 30, 25, {200, 120}));
    const std::string clips[] = {stars, more, moving};
    // Page memory, a 1 bit lit; rows MSB first, a 1 bit dark.
    const char* const presets[] = {"ssd1306-128x64", "st7920-128x64"};
    int checked = 0;
    for (const std::string& source : clips)
        for (int a = 0; a < algorithmCount(); ++a)
            for (const char* preset : presets) {
                const std::string settings = " --preset " + std::string(preset) + " --algorithm " +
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
    EXPECT_EQ(checked, 3 * algorithmCount() * 2);
}

}  // namespace
