// What an append may add to: only a file that looks like the output asked for.
#include "core/append_check.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/presets.h"
#include "core/run_reporting.h"
#include "tests/support/clip_fixture.h"

namespace {

// Checks two decisions around writing an output: whether an existing file may be added to, and
// which figures are offered when an output passes its limit. The first test puts each earlier text
// on disk, hands the path and settings to checkAppendTarget and compares the refusal. The second
// fills an OverLimit by hand and reads what overLimitFit makes of it. The tests share no state.
TEST(AppendCheck, OnlyAFileThatLooksLikeTheOutputIsAddedTo) {
    fixture::TempDir dir;
    struct Case {
        const char* what;
        const char* type;  // the output's extension
        // Set only in the last row, whose sixteen bytes are a whole raw frame: the same file is
        // accepted raw and refused for a compressed stream.
        bool compress;
        const char* before;  // the file's text; nullptr: no file
        AppendRefusal refusal;
    };
    // The rows keep bare pointers into these strings, so the strings must outlive the table and
    // stay unmodified.
    const std::string named =
        "const uint8_t clip[] = {\n  0x00,\n};\n#define CLIP_FRAME_COUNT 1u\n";
    const std::string header = named + "#endif /* CLIP_H */\n";
    // At 16 x 8 pixels and one bit each a frame takes 128 / 8 = 16 bytes, so seventeen is one
    // frame and a stray byte.
    const std::string sixteen(16, 'x'), seventeen(17, 'x');
    const Case cases[] = {
        {"a new file", "bin", false, nullptr, AppendRefusal::None},
        {"an empty file", "c", false, "", AppendRefusal::None},
        {"the plain C array's end", "c", false, "{\r\n  0x00\r\n};", AppendRefusal::None},
        {"a named array's end", "c", false, named.c_str(), AppendRefusal::None},
        {"a header's end", "h", false, header.c_str(), AppendRefusal::None},
        {"text that is no C array", "c", false, "notes\n", AppendRefusal::NotCArray},
        {"a named array cut short", "c", false, "};\n#define CLIP_FRAME_COUNT\n",
         AppendRefusal::NotCArray},
        {"a count without its u", "c", false, "};\n#define CLIP_FRAME_COUNT 12\n",
         AppendRefusal::None},
        {"the count's name alone", "c", false, "};\n#define _FRAME_COUNT 1u\n",
         AppendRefusal::NotCArray},
        {"a name from a digit", "c", false, "};\n#define 9CLIP_FRAME_COUNT 1u\n",
         AppendRefusal::NotCArray},
        {"a count that is no number", "c", false, "};\n#define CLIP_FRAME_COUNT 1x\n",
         AppendRefusal::NotCArray},
        {"no array before the count", "c", false, "}\n#define CLIP_FRAME_COUNT 1u\n",
         AppendRefusal::NotCArray},
        {"text after the count", "c", false, "};\n#define CLIP_FRAME_COUNT 1u\nint x;\n",
         AppendRefusal::NotCArray},
        {"a guard that is no name", "h", false, "};\n#define CLIP_FRAME_COUNT 1u\n#endif /* C-H */\n",
         AppendRefusal::NotCArray},
        {"an empty guard", "h", false, "};\n#define CLIP_FRAME_COUNT 1u\n#endif /*  */\n",
         AppendRefusal::NotCArray},
        {"whole raw frames", "bin", false, sixteen.c_str(), AppendRefusal::None},
        {"a frame and a byte", "bin", false, seventeen.c_str(), AppendRefusal::NotWholeFrames},
        {"a stream after data", "bin", true, sixteen.c_str(), AppendRefusal::Stream},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name is built from the row's text, so that text must hold no slash and be unique per
        // type; otherwise the row without a file could find one left by another row.
        const std::string path = dir.file(std::string("out_") + c.what + "." + c.type);
        // Binary mode keeps the row's line ends as given, and the temporary stream closes at the
        // end of the statement, before the check looks at the file.
        if (c.before) std::ofstream(path, std::ios::binary) << c.before;
        ConversionSettings s;
        s.outputPath = path;
        s.outputType = c.type;
        s.stream.compress = c.compress;
        s.params.outWidth = 16;
        s.params.outHeight = 8;
        const AppendCheck check = checkAppendTarget(path, s);
        EXPECT_EQ(check.refusal, c.refusal);
        if (c.refusal == AppendRefusal::NotWholeFrames) {
            EXPECT_EQ(check.size, 17u);
            EXPECT_EQ(check.frameBytes, 16u);
        }
    }
    // A device is written as it comes.
    ConversionSettings raw;
    raw.outputType = "bin";
    EXPECT_TRUE(checkAppendTarget("/dev/null", raw).ok());
}

// The figures the refusal of an output over its limit offers instead.
TEST(OverLimitFit, TheFirstFramesARangeOrALowerRate) {
    OverLimit over;
    over.bytes = 3000;
    over.limit = 1000;
    over.frames = 30;
    over.framesThatFit = 2;
    // Two frames at 3 a second last 0.6667 s, hence 0.667 rounded and 0.666 cut. The limit is a
    // third of the bytes, and a third of the rate 3 is 1.
    const OverLimitFit fit = overLimitFit(over, 3, 0.0001, StreamStyle{});
    // The seconds are rounded; the end is cut, so the range keeps under the limit.
    EXPECT_DOUBLE_EQ(fit.seconds, 0.667);
    EXPECT_DOUBLE_EQ(fit.end, 0.666);
    EXPECT_DOUBLE_EQ(fit.wholeRangeRate, 1);
    EXPECT_FALSE(fit.playerBudget);
    // The limit is the player's budget only for the player, bus and board it is of.
    StreamStyle spiOnAProMicro;  // an SPI SSD1306 on a Pro Micro
    spiOnAProMicro.player = PlayerPanel::Ssd1306;
    spiOnAProMicro.playerBus = PlayerBus::Spi;
    spiOnAProMicro.board = PlayerBoard::ProMicro;
    // From here the limit stays this one budget while the style varies, so each answer below
    // depends on the style alone.
    over.limit = playerStreamBudget(PlayerPanel::Ssd1306, PlayerBus::Spi, PlayerBoard::ProMicro);
    EXPECT_TRUE(overLimitFit(over, 3, 0, spiOnAProMicro).playerBudget);
    StreamStyle other = spiOnAProMicro;
    other.playerBus = PlayerBus::I2c;
    EXPECT_FALSE(overLimitFit(over, 3, 0, other).playerBudget);
    // Starts again from the matching style, so that only the player's kind differs and not the bus
    // changed above.
    other = spiOnAProMicro;
    other.playerKind = PlayerKind::Qmk;
    EXPECT_FALSE(overLimitFit(over, 3, 0, other).playerBudget);
    EXPECT_FALSE(overLimitFit(over, 3, 0, StreamStyle{}).playerBudget);
}

}  // namespace
