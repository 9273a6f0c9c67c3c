// The "bmp" output: each frame a 1-bit BMP beside the output path, read back
// by OpenCV's own BMP reader pixel for pixel.
#include "encode/bmp_writer.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include "core/convert_job.h"
#include "encode/frame_encoder.h"
#include "tests/encode/test_files.h"
#include "tests/support/art_frame.h"

namespace {

TEST(BmpWriter, NamesFramesBesideTheOutput) {
    struct Case {
        const char* path;
        uint32_t number;
        const char* expected;
    };
    const Case cases[] = {
        {"out.bmp", 1, "out_0001.bmp"},
        {"/a.b/clip.BMP", 12, "/a.b/clip_0012.BMP"},
        {"/a.b/clip", 3, "/a.b/clip_0003.bmp"},
        {"x.y.bmp", 10000, "x.y_10000.bmp"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberedBmpPath(c.path, c.number), c.expected);
}

TEST(BmpWriter, FramesReadBackAsTheyWereBinarised) {
    const std::vector<cv::Mat> frames = {
        fixture::frameFromArt({"#"}),
        fixture::frameFromArt({
            "##..#....#.#.#.#.#.#.#.#.#.#.#.#.#",  // 34 wide: a row of two 4-byte words + pad
            ".........................#########",
            "#................................#",
        }),
        fixture::frameFromArt({"#.", ".#", "##", ".."}),
    };
    ScratchDir dir;
    ConvertJob job;
    const std::string path = dir.file("frames.bmp");
    for (size_t i = 0; i < frames.size(); ++i) {
        const cv::Mat& f = frames[i];
        job.outputPath.store(path);
        job.outputType.store("bmp");
        job.mode = RunMode::ConvertNew;
        OutputParams p;
        p.outWidth = f.cols;
        p.outHeight = f.rows;
        job.params.store(p);
        ASSERT_EQ(encodeFrame(f, static_cast<uint32_t>(i + 1), p, outputFileFor(job)),
                  EncodeResult::Handled);
        const cv::Mat read =
            cv::imread(numberedBmpPath(path, static_cast<uint32_t>(i + 1)), cv::IMREAD_GRAYSCALE);
        ASSERT_EQ(read.size(), f.size()) << i;
        EXPECT_EQ(cv::countNonZero(read != f), 0) << i;
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "the output path itself is not written";

    // A folder that is not there stops the run.
    job.outputPath.store(dir.file("missing/frames.bmp"));
    OutputParams p;
    p.outWidth = 1;
    p.outHeight = 1;
    EXPECT_EQ(encodeFrame(frames[0], 1, p, outputFileFor(job)), EncodeResult::WriteFailed);
}

}  // namespace
