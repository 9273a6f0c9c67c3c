// Reading data back and laying frames out for view: only regular files up to
// the limit are read, every picture size is known in 64 bits before anything
// is drawn, and the sheet puts each frame in its place.
#include "core/panel_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>

#include "tests/support/art_frame.h"
#include "tests/support/clip_fixture.h"

namespace {

// Checks how panel data is read back from files and how frames are placed on one sheet picture.
// The reading test writes small files and compares the bytes or the problem that readPanelData
// returns. The sheet tests follow the order a caller needs: sheetLayout gives the size,
// pictureFits judges it, and only then does blankSheet make the picture that drawOnSheet fills
// frame by frame. The finished pixels are turned into text, so that a whole sheet can be compared
// at once.
void writeBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream closes here, so the bytes are on file before the caller resizes or
    // reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(PanelData, ReadsRegularFilesUpToTheLimit) {
    fixture::TempDir dir;
    writeBytes(dir.file("frames.bin"), std::string("\x01\x02\xFF", 3));
    // One number in each base C knows: 030 is octal, so 24 is expected.
    writeBytes(dir.file("frames.c"), "const uint8_t clip[] = {0x01, 2, 030};\n");
    const std::string large = dir.file("large.bin");
    // The file must exist first, since resize_file fails on a missing one. One byte past the limit
    // is the smallest size that must be refused.
    writeBytes(large, "");
    std::filesystem::resize_file(large, kPanelDataLimit + 1);  // sparse: no disk is used
    struct Case {
        std::string path;
        std::optional<ProblemCode> problem;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {dir.file("frames.bin"), std::nullopt, {1, 2, 255}},
        {dir.file("frames.c"), std::nullopt, {1, 2, 24}},
        {dir.file("missing.bin"), ProblemCode::DataUnreadable, {}},
        {dir.folder("folder.bin"), ProblemCode::DataNotAFile, {}},
        {"/dev/null", ProblemCode::DataNotAFile, {}},
        {large, ProblemCode::DataTooLarge, {}},
    };
    for (const Case& c : cases) {
        const Result<PanelData> read = readPanelData(c.path, {});
        // Success maps to an empty optional, so one comparison covers both an unexpected problem
        // and a missing one.
        EXPECT_EQ(read ? std::nullopt : std::optional(read.problem().code), c.problem) << c.path;
        // Branches on the actual result, not the expected one, so a wrong outcome is reported
        // without touching a value that is not there.
        if (read) {
            EXPECT_EQ(read->bytes, c.bytes) << c.path;
        } else {
            EXPECT_EQ(read.problem().subject, c.path);
        }
    }
}

TEST(SheetLayout, SizesSheetsInSixtyFourBits) {
    // A gap runs before the first frame and after each one. For 128 x 64 at scale 4 it is 4
    // pixels, so a column takes 512 + 4 = 516 and a row 256 + 4 = 260; five frames in two columns
    // need three rows. At scale 1 the gap is still 2, which makes 8 + 2 * 2 = 12, and one frame
    // gets one column though eight are allowed.
    struct Case {
        const char* what;
        size_t frames;
        int width, height, scale, columns;
        PictureSize sheet;
        bool fits;
    };
    // A height too large for 64 bits is expected to stop at this value instead of wrapping to a
    // small one that would seem to fit.
    const int64_t most = std::numeric_limits<int64_t>::max();
    const Case cases[] = {
        {"two a row", 5, 128, 64, 4, 2, {4 + 2 * 516, 4 + 3 * 260}, true},
        {"fewer frames than columns", 1, 8, 8, 1, 8, {12, 12}, true},
        {"past 16384 pixels tall", 60, 8, 8, 32, 1, {320, 32 + 60 * 288}, false},
        {"past 2^31 pixels tall", 7'500'000, 1, 8, 32, 1, {96, 2'160'000'032}, false},
        {"past 2^63 pixels tall",
         std::numeric_limits<size_t>::max(),
         10000,
         10000,
         32,
         1,
         {32 + 320032, most},
         false},
    };
    for (const Case& c : cases) {
        PanelLook look;
        look.scale = c.scale;
        const SheetLayout layout = sheetLayout(c.frames, c.width, c.height, look, c.columns);
        EXPECT_EQ(layout.sheet.width, c.sheet.width) << c.what;
        EXPECT_EQ(layout.sheet.height, c.sheet.height) << c.what;
        EXPECT_EQ(pictureFits(layout.sheet), c.fits) << c.what;
    }
}

// The sides and the area are limited separately: 16384 x 16384 keeps both sides in range but has
// 268 435 456 pixels, while 16385 x 1 fails on its side alone. A side of zero is refused too.
TEST(SheetLayout, PicturesFitUpToTheLimits) {
    struct Case {
        PictureSize size;
        bool fits;
    };
    const Case cases[] = {
        {{16384, 15625}, true},   // 256 000 000 pixels
        {{16384, 15626}, false},  // one row more
        {{16384, 16384}, false},
        {{16384, 1}, true},
        {{16385, 1}, false},
        {{1, 16385}, false},
        {{0, 10}, false},
        {{std::numeric_limits<int64_t>::max(), 2}, false},  // no product overflows
    };
    for (const Case& c : cases)
        EXPECT_EQ(pictureFits(c.size), c.fits) << c.size.width << "x" << c.size.height;
}

// The sheet as art: '#' a lit (1) pixel, '.' a clear one, '+' the grid colour.
std::vector<std::string> artOf(const cv::Mat& sheet, const PanelLook& look) {
    std::vector<std::string> rows;
    for (int y = 0; y < sheet.rows; ++y) {
        std::string row;
        for (int x = 0; x < sheet.cols; ++x) {
            const cv::Vec3b bgr = sheet.at<cv::Vec3b>(y, x);
            // OpenCV keeps pixels as blue, green, red, while the look's colours are compared as
            // red, green, blue.
            const cv::Vec3b rgb{bgr[2], bgr[1], bgr[0]};
            // Any other colour becomes '?', which no expected sheet contains, so blended or
            // misplaced colours fail the comparison.
            row += rgb == look.on ? '#' : rgb == look.off ? '.' : rgb == look.grid ? '+' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(SheetLayout, DrawsEachFrameInItsPlace) {
    PanelLook look;
    // The three colours differ from each other, and their channels differ within each, so swapped
    // channels show up as well.
    look.on = {10, 20, 30};
    look.off = {200, 210, 220};
    look.grid = {100, 110, 120};
    struct Case {
        const char* what;
        int scale, columns;
        bool grid;
        std::vector<std::vector<std::string>> frames;
        std::vector<std::string> sheet;
    };
    // In the first case a 2 x 1 frame at scale 2 covers 4 x 2 pixels with gaps of 2, so the sheet
    // is 2 + 2 * 6 = 14 wide and 2 + 2 * 4 = 10 high. In the second the grid takes the last column
    // and row of each 3 x 3 block, leaving 2 x 2 of the pixel's own colour.
    const Case cases[] = {
        {"three frames, two a row",
         2,
         2,
         false,
         {{"#."}, {".#"}, {"##"}},
         {
             "++++++++++++++",
             "++++++++++++++",
             "++##..++..##++",
             "++##..++..##++",
             "++++++++++++++",
             "++++++++++++++",
             "++####++++++++",
             "++####++++++++",
             "++++++++++++++",
             "++++++++++++++",
         }},
        {"a grid between the pixels",
         3,
         8,
         true,
         {{"#.", ".#"}},
         {
             "++++++++++++",
             "++++++++++++",
             "++++++++++++",
             "+++##+..++++",
             "+++##+..++++",
             "++++++++++++",
             "+++..+##++++",
             "+++..+##++++",
             "++++++++++++",
             "++++++++++++",
             "++++++++++++",
             "++++++++++++",
         }},
    };
    for (const Case& c : cases) {
        // The look is shared by the cases, so both settings are set every time and none carries
        // over.
        look.scale = c.scale;
        look.showGrid = c.grid;
        // The first frame sizes the layout, so all frames of a case must have its size.
        const cv::Mat first = fixture::frameFromArt(c.frames[0]);
        const SheetLayout layout =
            sheetLayout(c.frames.size(), first.cols, first.rows, look, c.columns);
        // Ends the test before a picture is made from a size that does not fit.
        ASSERT_TRUE(pictureFits(layout.sheet)) << c.what;
        // Places without a frame keep the grid colour, as the fourth place of the first case does.
        cv::Mat sheet = blankSheet(layout, look);
        for (size_t i = 0; i < c.frames.size(); ++i)
            drawOnSheet(sheet, layout, i, fixture::frameFromArt(c.frames[i]), look);
        EXPECT_EQ(artOf(sheet, look), c.sheet) << c.what;
    }
}

}  // namespace
