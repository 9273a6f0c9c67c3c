#include <gtest/gtest.h>

#include <set>

#include "imaging/frame_mark.h"
#include "imaging/frame_mark_pattern.h"

namespace {

constexpr uint8_t kUntouched = 77;

// The code of pattern cell (column, row), read from the stored words the way
// the mark is defined: XOR, 16 codes to a word, first code lowest.
int storedCode(int column, int row) {
    const int i = row * kMarkWidth + column;
    const uint32_t word = kMarkWords[i / 16] ^ kMarkScramble;
    return static_cast<int>((word >> (2 * (i % 16))) & 3u);
}

// What a stamp at (x, y) leaves on a W x H image filled with kUntouched.
cv::Mat expectedStamp(int width, int height, int x, int y) {
    cv::Mat m(height, width, CV_8UC1, cv::Scalar(kUntouched));
    for (int r = 0; r < kMarkHeight; ++r)
        for (int c = 0; c < kMarkWidth; ++c) {
            const int px = x + c, py = y + r;
            if (px < 0 || py < 0 || px >= width || py >= height) continue;
            const int code = markCodeOf(kMarkPicture[r][c]);
            if (code < 2) m.at<uint8_t>(py, px) = code == 0 ? 0 : 255;
        }
    return m;
}

TEST(FrameMark, StoredWordsMatchThePicture) {
    for (int r = 0; r < kMarkHeight; ++r)
        for (int c = 0; c < kMarkWidth; ++c)
            ASSERT_EQ(storedCode(c, r), markCodeOf(kMarkPicture[r][c])) << "cell " << c << "," << r;
}

TEST(FrameMark, FirstWordHoldsTheFirstCodeInItsLowestBits) {
    // Top row starts with a corner (code 3) and fifteen light cells (code 1).
    EXPECT_EQ(kMarkWords[0] ^ kMarkScramble, 0x55555557u);
    EXPECT_NE(kMarkWords[0], 0x55555557u) << "the words are held scrambled";
}

TEST(FrameMark, PictureUsesAllFourCodes) {
    std::set<int> codes;
    for (const char* row : kMarkPicture)
        for (int c = 0; c < kMarkWidth; ++c) codes.insert(markCodeOf(row[c]));
    EXPECT_EQ(codes, (std::set<int>{0, 1, 2, 3}));
}

TEST(FrameMark, StampsCodesAndLeavesShowThroughCells) {
    struct Case {
        int width, height, x, y;
    };
    const Case cases[] = {
        {60, 12, 1, 1},                    // whole mark; column 0, row 0 and the far side untouched
        {55, 9, 1, 1},                     // exactly fits
        {54, 9, 1, 1},                     // last pattern column clipped
        {55, 8, 1, 1},                     // last pattern row clipped
        {30, 5, 1, 1},                     // clipped both ways
        {2, 2, 1, 1},                      // a single cell: the corner, which shows through
        {1, 1, 1, 1},                      // nothing to draw
        {80, 20, 10, 3}, {20, 6, -3, -2},  // cells left of or above the image are skipped
    };
    for (const auto& c : cases) {
        cv::Mat image(c.height, c.width, CV_8UC1, cv::Scalar(kUntouched));
        stampMark(image, c.x, c.y);
        EXPECT_EQ(cv::norm(image, expectedStamp(c.width, c.height, c.x, c.y), cv::NORM_INF), 0)
            << c.width << "x" << c.height << " at " << c.x << "," << c.y;
    }
}

TEST(FrameMark, StampsThroughAView) {
    cv::Mat canvas(20, 70, CV_8UC1, cv::Scalar(kUntouched));
    cv::Mat view = canvas(cv::Rect(5, 4, 40, 6));
    stampMark(view, 1, 1);
    cv::Mat expected(20, 70, CV_8UC1, cv::Scalar(kUntouched));
    expectedStamp(40, 6, 1, 1).copyTo(expected(cv::Rect(5, 4, 40, 6)));
    EXPECT_EQ(cv::norm(canvas, expected, cv::NORM_INF), 0);
}

TEST(FrameMark, LeavesImagesOfAnotherTypeAlone) {
    cv::Mat colour(12, 60, CV_8UC3, cv::Scalar::all(kUntouched));
    stampMark(colour, 1, 1);
    EXPECT_EQ(cv::countNonZero(colour.reshape(1) != kUntouched), 0);
    cv::Mat empty;
    stampMark(empty, 1, 1);
    EXPECT_TRUE(empty.empty());
}

}  // namespace
