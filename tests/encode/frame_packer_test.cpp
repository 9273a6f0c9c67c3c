/*
 * Checks how a frame's pixels become bits, and how the scan rule that governs this is sized and
 * written as a code. The pack helper orients a frame, packs it at its own size and returns the
 * bytes, which the tests compare with values worked out by hand or with a count of dark pixels.
 * packFrame is called directly where it must refuse. The two ModuloRule tests need no frame: they
 * check packedSize and the round trip between a rule and its code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encode/frame_packer.h"
#include "encode/modulo_rule.h"
#include "tests/support/art_frame.h"

namespace {

using fixture::frameFromArt;

std::vector<uint8_t> pack(const cv::Mat& frame, int32_t mode, int32_t direction, int32_t bits) {
    OutputParams p;
    // Flips keep width and height, so the frame's own size is right for the turned one too.
    // orientFrame does the turning, and packFrame must not apply the direction again, as a second
    // flip would undo the first.
    p.outWidth = frame.cols;
    p.outHeight = frame.rows;
    p.scanMode = static_cast<ScanMode>(mode);
    p.scanDirection = static_cast<ScanDirection>(direction);
    p.bitOrder = static_cast<BitOrder>(bits);
    auto out = packFrame(orientFrame(frame, direction), p);
    EXPECT_TRUE(out.has_value());
    // A refused frame comes back as an empty list, so the caller's comparison fails instead of
    // reading a missing value.
    return out.value_or(std::vector<uint8_t>{});
}

const cv::Mat& frame10x3() {
    // Built on the first call and shared by the tests after that, so its pixels must not be
    // written to.
    static const cv::Mat f = frameFromArt({
        "###......#",
        ".#......#.",
        "#...##...#",
    });
    return f;
}

const cv::Mat& frame2x10() {
    static const cv::Mat f = frameFromArt({
        "#.",
        "#.",
        "..",
        "..",
        "..",
        "..",
        "..",
        ".#",
        ".#",
        "#.",
    });
    return f;
}

struct PackCase {
    const char* name;
    const cv::Mat& (*frame)();
    int32_t mode, direction, bits;
    std::vector<uint8_t> expected;
};

TEST(FramePacker, WorkedExamples) {
    // A column of three rows fits in one byte, so MVBV and MHBV agree on the 10 x 3 frame. The 2 x
    // 10 frame needs two bytes a column and tells them apart: MVBV finishes the first column (03
    // 02) before the second (80 01), while MHBV takes the upper byte of both columns and then the
    // lower ones (03 80, 02 01).
    const std::vector<PackCase> cases = {
        {"10x3 MHBH L", frame10x3, MHBH, LURD, LsbFirst, {0x07, 0x02, 0x02, 0x01, 0x31, 0x02}},
        {"10x3 MHBH M", frame10x3, MHBH, LURD, MsbFirst, {0xE0, 0x40, 0x40, 0x80, 0x8C, 0x40}},
        {"10x3 MVBV L",
         frame10x3,
         MVBV,
         LURD,
         LsbFirst,
         {0x05, 0x03, 0x01, 0x00, 0x04, 0x04, 0x00, 0x00, 0x02, 0x05}},
        {"10x3 MVBV M",
         frame10x3,
         MVBV,
         LURD,
         MsbFirst,
         {0xA0, 0xC0, 0x80, 0x00, 0x20, 0x20, 0x00, 0x00, 0x40, 0xA0}},
        {"10x3 MHBV L",
         frame10x3,
         MHBV,
         LURD,
         LsbFirst,
         {0x05, 0x03, 0x01, 0x00, 0x04, 0x04, 0x00, 0x00, 0x02, 0x05}},
        {"10x3 MHBV M",
         frame10x3,
         MHBV,
         LURD,
         MsbFirst,
         {0xA0, 0xC0, 0x80, 0x00, 0x20, 0x20, 0x00, 0x00, 0x40, 0xA0}},
        {"10x3 MVBH L", frame10x3, MVBH, LURD, LsbFirst, {0x07, 0x02, 0x31, 0x02, 0x01, 0x02}},
        {"10x3 MVBH M", frame10x3, MVBH, LURD, MsbFirst, {0xE0, 0x40, 0x8C, 0x40, 0x80, 0x40}},
        {"10x3 RULD", frame10x3, MHBH, RULD, MsbFirst, {0x81, 0xC0, 0x40, 0x80, 0x8C, 0x40}},
        {"10x3 LDRU", frame10x3, MHBH, LDRU, MsbFirst, {0x8C, 0x40, 0x40, 0x80, 0xE0, 0x40}},
        {"10x3 RDLU", frame10x3, MHBH, RDLU, MsbFirst, {0x8C, 0x40, 0x40, 0x80, 0x81, 0xC0}},
        {"2x10 MVBV L", frame2x10, MVBV, LURD, LsbFirst, {0x03, 0x02, 0x80, 0x01}},
        {"2x10 MVBV M", frame2x10, MVBV, LURD, MsbFirst, {0xC0, 0x40, 0x01, 0x80}},
        {"2x10 MHBV L", frame2x10, MHBV, LURD, LsbFirst, {0x03, 0x80, 0x02, 0x01}},
        {"2x10 MHBV M", frame2x10, MHBV, LURD, MsbFirst, {0xC0, 0x01, 0x40, 0x80}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pack(c.frame(), c.mode, c.direction, c.bits), c.expected) << c.name;
    }
}

TEST(FramePacker, AllDarkAndAllLightFrames) {
    // Ten pixels leave six bits of the second byte unused, and these stay 0 even in a dark frame:
    // 0x03 or 0xC0, not 0xFF.
    const cv::Mat dark(1, 10, CV_8UC1, cv::Scalar(0));
    EXPECT_EQ(pack(dark, MHBH, LURD, LsbFirst), (std::vector<uint8_t>{0xFF, 0x03}));
    EXPECT_EQ(pack(dark, MHBH, LURD, MsbFirst), (std::vector<uint8_t>{0xFF, 0xC0}));
    const cv::Mat light(5, 13, CV_8UC1, cv::Scalar(255));
    for (int32_t mode : {MHBH, MVBV, MHBV, MVBH})
        for (int32_t bits : {LsbFirst, MsbFirst})
            for (uint8_t b : pack(light, mode, LURD, bits)) EXPECT_EQ(b, 0) << mode;
}

TEST(FramePacker, OnlyExactZeroIsASetBit) {
    cv::Mat f(1, 8, CV_8UC1);
    const uint8_t values[] = {0, 1, 2, 127, 128, 254, 255, 0};
    for (int x = 0; x < 8; ++x) f.at<uint8_t>(0, x) = values[x];
    EXPECT_EQ(pack(f, MHBH, LURD, MsbFirst), (std::vector<uint8_t>{0x81}));
}

TEST(FramePacker, FullSizedFramesHaveNoPadding) {
    cv::Mat f(64, 128, CV_8UC1);
    // The upper bound is exclusive, so pixels are 0 or 1 here and 0 or 255 after the next line.
    cv::randu(f, 0, 2);
    f *= 255;
    for (int32_t mode : {MHBH, MVBV, MHBV, MVBH}) {
        EXPECT_EQ(packedSize(128, 64, mode), 1024u);
        const auto bytes = pack(f, mode, LURD, LsbFirst);
        ASSERT_EQ(bytes.size(), 1024u);
        // Every pixel lands in exactly one bit: the set bits count the dark pixels.
        int ones = 0;
        for (uint8_t b : bytes) ones += __builtin_popcount(b);
        EXPECT_EQ(ones, 128 * 64 - cv::countNonZero(f)) << mode;
    }
}

TEST(FramePacker, RowsWithALargerStrideReadOnlyTheirPixels) {
    cv::Mat wide(3, 16, CV_8UC1, cv::Scalar(0));  // dark beyond column 10
    frame10x3().copyTo(wide(cv::Rect(0, 0, 10, 3)));
    const cv::Mat view = wide(cv::Rect(0, 0, 10, 3));
    // With rows ten bytes apart the test would prove nothing. The stride of 16 is what brings in
    // dark pixels if the rows are read as one run.
    ASSERT_GT(view.step[0], 10u);
    for (int32_t mode : {MHBH, MVBV, MHBV, MVBH})
        EXPECT_EQ(pack(view, mode, LURD, LsbFirst), pack(frame10x3(), mode, LURD, LsbFirst));
}

TEST(FramePacker, SymmetricFrameIsTheSameFromEveryCorner) {
    const cv::Mat f = frameFromArt({"#..#", ".##.", "#..#"});
    for (int32_t d : {RULD, LDRU, RDLU})
        EXPECT_EQ(pack(f, MHBH, d, LsbFirst), pack(f, MHBH, LURD, LsbFirst));
}

TEST(FramePacker, RefusesUnknownScanModeAndWrongSize) {
    OutputParams p;
    p.outWidth = 10;
    p.outHeight = 3;
    for (int32_t mode : {-1, 4, 99}) {
        p.scanMode = static_cast<ScanMode>(mode);
        EXPECT_FALSE(packFrame(frame10x3(), p).has_value()) << mode;
    }
    // The mode is made valid again so that the width is the one reason left to refuse.
    p.scanMode = MHBH;
    p.outWidth = 11;
    EXPECT_FALSE(packFrame(frame10x3(), p).has_value());
}

TEST(ModuloRule, PackedSizes) {
    struct Case {
        uint32_t w, h;
        int32_t mode;
        uint32_t bytes;
    };
    // The packed side is rounded up to whole bytes: 10 x 3 takes 2 x 3 = 6 along rows and 10 x 1 =
    // 10 along columns, and 8 x 9 in MVBV takes 8 x 2 = 16.
    const Case cases[] = {
        {10, 3, MHBH, 6}, {10, 3, MVBH, 6}, {10, 3, MVBV, 10},          {10, 3, MHBV, 10},
        {1, 1, MHBH, 1},  {1, 1, MVBV, 1},  {1920, 1080, MHBH, 259200}, {8, 9, MVBV, 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(packedSize(c.w, c.h, c.mode), c.bytes) << c.w << "x" << c.h;
}

TEST(ModuloRule, CodesReadAndParse) {
    struct Case {
        ModuloRule rule;
        const char* code;
    };
    const Case cases[] = {
        {{MHBH, LURD, LsbFirst, Forward}, "MHBH-LURD-L-N"},
        {{MHBV, RULD, MsbFirst, Forward}, "MHBV-RULD-M-N"},
        {{MHBH, LDRU, LsbFirst, Forward}, "MHBH-LDRU-L-N"},
        {{MVBH, RDLU, MsbFirst, Reverse}, "MVBH-RDLU-M-I"},
        {{MVBV, LURD, LsbFirst, Forward}, "MVBV-LURD-L-N"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ruleCode(c.rule), c.code);
        ModuloRule parsed;
        ASSERT_TRUE(parseRuleCode(c.code, parsed)) << c.code;
        EXPECT_EQ(ruleCode(parsed), c.code);
    }
    ModuloRule r;
    // In turn: no text, a missing last part, an unknown bit letter, lower case and a wrong
    // separator.
    for (const char* bad : {"", "MHBH-LURD-L", "MHBH-LURD-X-N", "mhbh-lurd-l-n", "MHBH_LURD-L-N"})
        EXPECT_FALSE(parseRuleCode(bad, r)) << bad;
}

}  // namespace
