// The "bmp" output: each frame a 1-bit BMP beside the output path, read back
// by OpenCV's own BMP reader pixel for pixel.
#include "encode/bmp_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgcodecs.hpp>

#include "core/convert_job.h"
#include "encode/frame_encoder.h"
#include "encode/output_writer.h"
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

// One writer per run, as the encode stage uses it: frames differ in size here
// only to exercise the row padding.
void writeBmps(const std::string& path, const std::vector<cv::Mat>& frames, bool land) {
    OutputFile file;
    file.path = path;
    file.format = DataFormat::Bmp;
    const auto writer = makeOutputWriter(file);
    std::string error;
    ASSERT_TRUE(writer->begin(error)) << error;
    for (size_t i = 0; i < frames.size(); ++i) {
        OutputParams p;
        p.outWidth = frames[i].cols;
        p.outHeight = frames[i].rows;
        ASSERT_EQ(encodeFrame(frames[i], static_cast<uint32_t>(i + 1), p, *writer, error),
                  EncodeResult::Handled)
            << error;
    }
    if (land) {
        ASSERT_TRUE(writer->end(error)) << error;
        const OutputSummary summary = writer->summary();
        EXPECT_EQ(summary.files, frames.size());
        EXPECT_EQ(summary.firstFile, numberedBmpPath(path, 1));
        EXPECT_EQ(summary.lastFile, numberedBmpPath(path, static_cast<uint32_t>(frames.size())));
    } else {
        writer->discard();
    }
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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
    const std::string path = dir.file("frames.bmp");
    writeBmps(path, frames, true);
    for (size_t i = 0; i < frames.size(); ++i) {
        const cv::Mat read =
            cv::imread(numberedBmpPath(path, static_cast<uint32_t>(i + 1)), cv::IMREAD_GRAYSCALE);
        ASSERT_EQ(read.size(), frames[i].size()) << i;
        EXPECT_EQ(cv::countNonZero(read != frames[i]), 0) << i;
    }
    // The output path itself is not written, and nothing else is left.
    EXPECT_EQ(namesIn(dir.root()),
              (std::vector<std::string>{"frames_0001.bmp", "frames_0002.bmp", "frames_0003.bmp"}));
}

TEST(BmpWriter, AllFilesLandTogetherOrNone) {
    const std::vector<cv::Mat> frames(3, fixture::frameFromArt({"#.", ".#"}));
    ScratchDir dir;
    writeBmps(dir.file("lost.bmp"), frames, false);
    EXPECT_EQ(namesIn(dir.root()), std::vector<std::string>{});

    // A folder that is not there stops the run before any frame.
    OutputFile file;
    file.path = dir.file("missing/frames.bmp");
    file.format = DataFormat::Bmp;
    std::string error;
    EXPECT_FALSE(makeOutputWriter(file)->begin(error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

}  // namespace
