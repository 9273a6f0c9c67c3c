/*
 * Runs encodeFrame on small drawn frames and checks which bytes and frame numbers reach the
 * writer. setRun fills a ConvertJob, whose loaded params are the only part of it encodeFrame is
 * given; the packed bytes then go to an OutputWriter. Most tests use a writer that keeps them in
 * memory, while the C text test has makeOutputWriter build one and reads the finished file back.
 * Refusals and writer failures are checked through the returned Result.
 */
#include "encode/frame_encoder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "core/convert_job.h"
#include "encode/output_writer.h"
#include "encode/frame_packer.h"
#include "encode/modulo_rule.h"
#include "tests/encode/test_files.h"
#include "tests/support/art_frame.h"
#include "tests/support/problem_print.h"

namespace {

using fixture::frameFromArt;

// Takes what reaches the run's writer, as its data file would hold it.
struct Recorder : OutputWriter {
    std::string bytes;
    std::vector<uint32_t> numbers;
    bool full = false;  // every frame fails, as on a full disk

    Result<void> begin() override { return {}; }
    // The full check comes first, so a failed frame leaves neither bytes nor a number behind. An
    // empty numbers list on a recorder that is not full therefore shows that no frame was handed
    // over.
    Result<void> frame(const cv::Mat&, const std::vector<uint8_t>& packed,
                       uint32_t number) override {
        if (full) return systemProblem("out.bin", ENOSPC);
        bytes.append(packed.begin(), packed.end());
        numbers.push_back(number);
        return {};
    }
    Result<void> end() override { return {}; }
    void discard() override {}
    OutputSummary summary() const override { return {}; }
};

// Nothing when the frame was handed on, else the problem's code.
std::optional<ProblemCode> encodeInto(Recorder& recorder, const cv::Mat& frame, uint32_t number,
                                      const ConvertJob& job) {
    const Result<void> encoded = encodeFrame(frame, number, job.params.load(), recorder);
    if (encoded) return std::nullopt;
    return encoded.problem().code;
}

// Size and type are compared first because the element-wise a != b needs matching matrices.
// countNonZero takes one channel only, so this suits single-channel frames.
bool samePixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a != b) == 0;
}

void setRun(ConvertJob& job, const std::string& path, const std::string& type, int W, int H,
            ScanMode mode = MHBH, ScanDirection direction = LURD, BitOrder bits = LsbFirst) {
    job.spec.update([&](RunSpec& spec) {
        spec.outputPath = path;
        spec.outputType = type;
    });
    job.mode = RunMode::ConvertNew;
    // Starts from a fresh OutputParams and stores it whole, so fields not set below have their
    // defaults, whatever the job held before.
    OutputParams p;
    p.outWidth = W;
    p.outHeight = H;
    p.scanMode = mode;
    p.scanDirection = direction;
    p.bitOrder = bits;
    job.params.store(p);
}

// A frame of one row or one column: the mark, which starts at row 1 and column 1,
// draws nothing on it, so the expected bytes depend on the rule alone.
const std::vector<std::string> kRow = {"###......#"};
// Read down with the least significant bit first, pixels 0 and 2 give 0x05, and pixels 8 and 9
// fall into a second byte as 0x03.
const std::vector<std::string> kColumn = {"#", ".", "#", ".", ".", ".", ".", ".", "#", "#"};

TEST(EncodeFrame, PacksOrientsAndAppendsRawBytes) {
    struct Case {
        const char* name;
        const std::vector<std::string>& art;
        ScanMode mode;
        ScanDirection direction;
        BitOrder bits;
        // Expected bytes that contain zeros must be built with an explicit length, since a plain
        // literal would end at its first zero byte.
        std::string expected;
    };
    // In kRow pixels 0, 1, 2 and 9 are lit: 0x07, 0x02 with the least significant bit first, 0xE0,
    // 0x40 with the most significant first. RULD mirrors the row, lighting 0, 7, 8 and 9, hence
    // 0x81, 0x03. When bytes run across the line of pixels instead of along it, each of the ten
    // pixels gets a byte of its own.
    const Case cases[] = {
        {"row MHBH LURD L", kRow, MHBH, LURD, LsbFirst, "\x07\x02"},
        {"row MHBH LURD M", kRow, MHBH, LURD, MsbFirst, "\xE0\x40"},
        {"row MHBH RULD L", kRow, MHBH, RULD, LsbFirst, "\x81\x03"},
        {"row MVBH RDLU M", kRow, MVBH, RDLU, MsbFirst, "\x81\xC0"},
        {"row MVBV LURD L", kRow, MVBV, LURD, LsbFirst,
         std::string("\x01\x01\x01\x00\x00\x00\x00\x00\x00\x01", 10)},
        {"column MVBV LURD L", kColumn, MVBV, LURD, LsbFirst, "\x05\x03"},
        {"column MVBV LURD M", kColumn, MVBV, LURD, MsbFirst, "\xA0\xC0"},
        {"column MHBV LDRU L", kColumn, MHBV, LDRU, LsbFirst, "\x83\x02"},
        {"column MHBH LURD L", kColumn, MHBH, LURD, LsbFirst,
         std::string("\x01\x00\x01\x00\x00\x00\x00\x00\x01\x01", 10)},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        ConvertJob job;
        cv::Mat frame = frameFromArt(c.art);
        // A plain cv::Mat copy shares its pixels, so only a clone can show whether encoding
        // changed the frame.
        const cv::Mat before = frame.clone();
        setRun(job, dir.file("out.bin"), "bin", frame.cols, frame.rows, c.mode, c.direction,
               c.bits);
        Recorder recorder;
        EXPECT_EQ(encodeInto(recorder, frame, 1, job), std::nullopt) << c.name;
        EXPECT_EQ(recorder.bytes, c.expected) << c.name;
        EXPECT_TRUE(samePixels(frame, before)) << c.name << ": the frame itself is not flipped";
    }
}

TEST(EncodeFrame, CTextIsLabelledWithTheGivenNumber) {
    ScratchDir dir;
    ConvertJob job;
    cv::Mat frame = frameFromArt(kRow);
    setRun(job, dir.file("out.c"), "c", frame.cols, frame.rows);
    job.outputCount = 99;  // the process stage may be ahead; the number comes with the call
    const auto writer = makeOutputWriter(outputFileFor(job.spec.load(), job));
    ASSERT_TRUE(writer->begin());
    EXPECT_TRUE(encodeFrame(frame, 7, job.params.load(), *writer));
    EXPECT_TRUE(encodeFrame(frame, 8, job.params.load(), *writer));
    // The comparison below covers the whole file, closing brace included, so it waits until end()
    // has succeeded.
    ASSERT_TRUE(writer->end());
    EXPECT_EQ(readText(dir.file("out.c")),
              "const unsigned char LCDData[] = {\r\n\t"
              "\r\n//frame 7\r\n\t0x07,0x02,\r\n//frame 8\r\n\t0x07,0x02,\r\n};");
}

TEST(EncodeFrame, RawFramesFollowOneAnother) {
    ScratchDir dir;
    ConvertJob job;
    // The frames differ in their first and last pixels, so swapped, overlapping or shifted frames
    // would change the bytes. Each 10-pixel row takes 2 bytes, so a frame of 4 rows takes 8.
    const std::vector<std::vector<std::string>> frames = {
        {"#.........", "..........", "..........", ".........."},
        {"..........", "..........", "..........", ".........#"},
        {"##########", "##########", "##########", "##########"},
    };
    setRun(job, dir.file("out.bin"), "bin", 10, 4);
    // One recorder serves all three frames, so its bytes build up as a data file's would.
    Recorder recorder;
    const uint32_t size = packedSize(10, 4, MHBH);
    std::string expected;
    for (size_t k = 0; k < frames.size(); ++k) {
        cv::Mat frame = frameFromArt(frames[k]);
        ASSERT_EQ(encodeInto(recorder, frame, static_cast<uint32_t>(k + 1), job), std::nullopt);
        // The bytes at frame k's offset are that frame's, packed after marking.
        OutputParams p = job.params.load();
        // Packing the same frame directly gives the expected bytes, so this part checks the
        // handing on; the fixed values at the end check the packing itself.
        const auto packed = packFrame(frame, p);
        ASSERT_TRUE(packed.has_value());
        expected.append(packed->begin(), packed->end());
    }
    const std::string& file = recorder.bytes;
    EXPECT_EQ(recorder.numbers, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(file.size(), frames.size() * size);
    EXPECT_EQ(file, expected);
    // Row 0 carries no mark: frame k's first row sits at offset (k - 1) x size.
    EXPECT_EQ(static_cast<uint8_t>(file[0]), 0x01);
    // The second frame's only lit pixel is in its last row, so its first byte is blank.
    EXPECT_EQ(static_cast<uint8_t>(file[size]), 0x00);
    // A full row of 10 pixels fills one byte and puts 2 bits in the next, 0x03, with the padding
    // bits left 0. The cast matters where char is signed, as 0xFF would otherwise compare as -1.
    EXPECT_EQ(static_cast<uint8_t>(file[2 * size]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(file[2 * size + 1]), 0x03);
}

TEST(EncodeFrame, PacksTheFrameAsGivenWithoutAddingTheMark) {
    // Binarising stamps the mark; packing must neither add it nor touch the frame.
    const std::vector<std::string> art(10, std::string(60, '.'));
    ScratchDir dir;
    ConvertJob job;
    const cv::Mat frame = frameFromArt(art);
    const cv::Mat before = frame.clone();
    setRun(job, dir.file("out.bin"), "bin", 60, 10);
    Recorder recorder;
    EXPECT_EQ(encodeInto(recorder, frame, 1, job), std::nullopt);
    EXPECT_TRUE(samePixels(frame, before));
    // A row of 60 pixels rounds up to 8 bytes, and 10 rows make 80. On a blank frame any stamped
    // mark would show up as a nonzero byte.
    EXPECT_EQ(recorder.bytes, std::string(80, '\0'));
}

TEST(EncodeFrame, RefusesWhatItCannotPack) {
    struct Case {
        const char* name;
        cv::Mat frame;
        int W, H;
        ScanMode mode;
    };
    // Each case breaks one thing and keeps the rest consistent. The three-channel frame has the
    // right size, and the empty one matches its 0 x 0 output size, so comparing sizes alone would
    // let both through.
    const Case cases[] = {
        {"scan mode 4", frameFromArt(kRow), 10, 1, static_cast<ScanMode>(4)},
        {"scan mode -1", frameFromArt(kRow), 10, 1, static_cast<ScanMode>(-1)},
        {"narrower than the output size", frameFromArt(kRow), 11, 1, MHBH},
        {"shorter than the output size", frameFromArt(kRow), 10, 2, MHBH},
        {"three channels", cv::Mat(1, 10, CV_8UC3, cv::Scalar::all(255)), 10, 1, MHBH},
        {"empty", cv::Mat(), 0, 0, MHBH},
    };
    for (const auto& c : cases) {
        ConvertJob job;
        setRun(job, "unused.c", "c", c.W, c.H, c.mode);
        cv::Mat frame = c.frame.clone();
        Recorder recorder;
        EXPECT_EQ(encodeInto(recorder, frame, 1, job), ProblemCode::FrameRefused) << c.name;
        EXPECT_TRUE(recorder.numbers.empty()) << c.name;
    }
}

TEST(EncodeFrame, AFrameThatCannotBeWrittenStopsTheRun) {
    ConvertJob job;
    cv::Mat frame = frameFromArt(kRow);
    setRun(job, "unused.bin", "bin", frame.cols, frame.rows);
    Recorder recorder;
    recorder.full = true;
    // Called directly because encodeInto keeps only the problem's code, and the whole problem is
    // compared here.
    const Result<void> encoded = encodeFrame(frame, 1, job.params.load(), recorder);
    ASSERT_FALSE(encoded);
    // The writer's own problem, as it said it.
    EXPECT_EQ(encoded.problem(), systemProblem("out.bin", ENOSPC));
}

}  // namespace
