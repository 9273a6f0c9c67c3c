// The picture-file outputs: each frame a 1-bit BMP beside the output path,
// read back by OpenCV's own BMP reader pixel for pixel, or an X11 bitmap,
// read back by ImageMagick.
#include "encode/picture_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <opencv2/imgcodecs.hpp>

#include "core/convert_job.h"
#include "encode/frame_encoder.h"
#include "encode/output_writer.h"
#include "tests/encode/test_files.h"
#include "tests/support/art_frame.h"
#include "tests/support/problem_print.h"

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
    for (const auto& c : cases) EXPECT_EQ(numberedPath(c.path, c.number, "bmp"), c.expected);
}

// One writer per run, as the encode stage uses it: frames differ in size here
// only to exercise the row padding.
void writePictures(const std::string& path, const std::vector<cv::Mat>& frames, bool land,
                   DataFormat format = DataFormat::Bmp, const char* extension = "bmp") {
    OutputFile file;
    file.path = path;
    file.format = format;
    const auto writer = makeOutputWriter(file);
    Result<void> step = writer->begin();
    ASSERT_TRUE(step) << whyNot(step);
    for (size_t i = 0; i < frames.size(); ++i) {
        OutputParams p;
        p.outWidth = frames[i].cols;
        p.outHeight = frames[i].rows;
        step = encodeFrame(frames[i], static_cast<uint32_t>(i + 1), p, *writer);
        ASSERT_TRUE(step) << whyNot(step);
    }
    if (land) {
        step = writer->end();
        ASSERT_TRUE(step) << whyNot(step);
        const OutputSummary summary = writer->summary();
        EXPECT_EQ(summary.files, frames.size());
        EXPECT_EQ(summary.firstFile, numberedPath(path, 1, extension));
        EXPECT_EQ(summary.lastFile,
                  numberedPath(path, static_cast<uint32_t>(frames.size()), extension));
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

const std::vector<cv::Mat>& paddedFrames() {
    static const std::vector<cv::Mat> frames = {
        fixture::frameFromArt({"#"}),
        fixture::frameFromArt({
            "##..#....#.#.#.#.#.#.#.#.#.#.#.#.#",  // 34 wide: a row of two 4-byte words + pad
            ".........................#########",
            "#................................#",
        }),
        fixture::frameFromArt({"#.", ".#", "##", ".."}),
    };
    return frames;
}

TEST(BmpWriter, FramesReadBackAsTheyWereBinarised) {
    const std::vector<cv::Mat>& frames = paddedFrames();
    ScratchDir dir;
    const std::string path = dir.file("frames.bmp");
    writePictures(path, frames, true);
    for (size_t i = 0; i < frames.size(); ++i) {
        const cv::Mat read =
            cv::imread(numberedPath(path, static_cast<uint32_t>(i + 1), "bmp"), cv::IMREAD_GRAYSCALE);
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
    writePictures(dir.file("lost.bmp"), frames, false);
    EXPECT_EQ(namesIn(dir.root()), std::vector<std::string>{});

    // A folder that is not there stops the run before any frame.
    OutputFile file;
    file.path = dir.file("missing/frames.bmp");
    file.format = DataFormat::Bmp;
    const Result<void> begun = makeOutputWriter(file)->begin();
    ASSERT_FALSE(begun);
    EXPECT_NE(begun.problem().subject.find("missing"), std::string::npos) << begun.problem();
}

TEST(XbmWriter, WritesX11sText) {
    struct Case {
        const char* name;
        std::vector<std::string> art;
        const char* expected;
    };
    const Case cases[] = {
        // The leftmost pixel in the lowest bit; a dark pixel is a 1 (black in X11).
        {"f",
         {"#.#......#", ".........."},
         "#define f_width 10\n#define f_height 2\nstatic unsigned char f_bits[] = {\n"
         "   0x05, 0x02, 0x00, 0x00};\n"},
        // Twelve values a line.
        {"wide",
         {std::string(8 * 12, '.') + "########"},
         "#define wide_width 104\n#define wide_height 1\nstatic unsigned char wide_bits[] = {\n"
         "   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,\n"
         "   0xff};\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xbmText(fixture::frameFromArt(c.art), c.name), c.expected) << c.name;
}

// ImageMagick's own XBM reader, where it is installed (scripts/setup.sh
// installs it). Debian's, by its full name: a stand-in may come first on PATH.
std::string imageMagick() {
    for (const char* path : {"/usr/bin/convert-im6.q16", "/usr/bin/convert", "/usr/bin/magick"})
        if (::access(path, X_OK) == 0) return path;
    return {};
}

// The picture as ImageMagick reads it: 8-bit gray through a PGM.
cv::Mat readWithImageMagick(const std::string& tool, const std::string& path) {
    const std::string pgm = path + ".pgm";
    const std::string command = "'" + tool + "' '" + path + "' -depth 8 'pgm:" + pgm + "'";
    if (std::system(command.c_str()) != 0) return {};
    return cv::imread(pgm, cv::IMREAD_GRAYSCALE);
}

TEST(XbmWriter, ImageMagickReadsEveryFrameBackAsItWasBinarised) {
    const std::string tool = imageMagick();
    if (tool.empty()) GTEST_SKIP() << "ImageMagick is not installed";
    const std::vector<cv::Mat>& frames = paddedFrames();
    ScratchDir dir;
    const std::string path = dir.file("walk-01.xbm");
    writePictures(path, frames, true, DataFormat::Xbm, "xbm");
    EXPECT_EQ(namesIn(dir.root()), (std::vector<std::string>{
                                       "walk-01_0001.xbm", "walk-01_0002.xbm", "walk-01_0003.xbm"}));
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string file = numberedPath(path, static_cast<uint32_t>(i + 1), "xbm");
        // Each file names its identifiers after itself.
        EXPECT_NE(readText(file).find("static unsigned char walk_01_000" + std::to_string(i + 1) +
                                      "_bits[]"),
                  std::string::npos);
        const cv::Mat read = readWithImageMagick(tool, file);
        ASSERT_EQ(read.size(), frames[i].size()) << file;
        EXPECT_EQ(cv::countNonZero(read != frames[i]), 0) << file;
    }
}

}  // namespace
