// Clips marked with a display matrix come out as ffmpeg's autorotation shows
// them, from both decoders and the probe: a picture with a bright block in its
// top-left corner and a dark bar down its right side, turned by each kind of
// matrix, must put the block and the bar where ffmpeg's filters put them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/videoio.hpp>

#include "source/capture_loader.h"
#include "source/ffmpeg_reader.h"
#include "source/probe.h"
#include "tests/source/source_fixtures.h"
#include "tests/support/encoded_clip.h"

namespace {

using fixtures::TempDir;

constexpr int kWidth = 96, kHeight = 64;

// Mid-gray, a white 24 x 16 block at the top left, a black bar 8 wide down
// the right side.
cv::Mat markedPicture() {
    cv::Mat picture(kHeight, kWidth, CV_8UC3, cv::Scalar::all(128));
    picture(cv::Rect(0, 0, 24, 16)).setTo(cv::Scalar::all(255));
    picture(cv::Rect(kWidth - 8, 0, 8, kHeight)).setTo(cv::Scalar::all(0));
    return picture;
}

bool writeMarkedClip(const std::string& path) {
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25,
                           cv::Size(kWidth, kHeight));
    if (!writer.isOpened()) return false;
    for (int i = 0; i < 3; ++i) writer.write(markedPicture());
    return true;
}

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };
enum class Side { Top, Bottom, Left, Right };

// The corner whose 8 x 8 pixels are white; nothing when not exactly one is.
std::optional<Corner> brightCorner(const cv::Mat& frame) {
    const int x = frame.cols - 8, y = frame.rows - 8;
    const std::pair<Corner, cv::Rect> corners[] = {
        {Corner::TopLeft, {0, 0, 8, 8}},
        {Corner::TopRight, {x, 0, 8, 8}},
        {Corner::BottomLeft, {0, y, 8, 8}},
        {Corner::BottomRight, {x, y, 8, 8}},
    };
    std::optional<Corner> found;
    for (const auto& [corner, area] : corners) {
        if (cv::mean(frame(area))[0] < 200) continue;
        if (found) return std::nullopt;
        found = corner;
    }
    return found;
}

// The side whose middle third is black 4 pixels deep; nothing when not
// exactly one is.
std::optional<Side> darkSide(const cv::Mat& frame) {
    const int w = frame.cols, h = frame.rows;
    const std::pair<Side, cv::Rect> sides[] = {
        {Side::Top, {w / 3, 0, w / 3, 4}},
        {Side::Bottom, {w / 3, h - 4, w / 3, 4}},
        {Side::Left, {0, h / 3, 4, h / 3}},
        {Side::Right, {w - 4, h / 3, 4, h / 3}},
    };
    std::optional<Side> found;
    for (const auto& [side, area] : sides) {
        if (cv::mean(frame(area))[0] > 60) continue;
        if (found) return std::nullopt;
        found = side;
    }
    return found;
}

using Filter = std::function<cv::Mat(const cv::Mat&)>;

// ffmpeg's filters, as the pixel moves OpenCV names them by.
cv::Mat rotated(const cv::Mat& m, cv::RotateFlags how) {
    cv::Mat out;
    cv::rotate(m, out, how);
    return out;
}
cv::Mat flipped(const cv::Mat& m, int how) {
    cv::Mat out;
    cv::flip(m, out, how);
    return out;
}
const Filter kClock = [](const cv::Mat& m) { return rotated(m, cv::ROTATE_90_CLOCKWISE); };
const Filter kCclock = [](const cv::Mat& m) { return rotated(m, cv::ROTATE_90_COUNTERCLOCKWISE); };
const Filter kHflipVflip = [](const cv::Mat& m) { return flipped(flipped(m, 1), 0); };
const Filter kHflip = [](const cv::Mat& m) { return flipped(m, 1); };
const Filter kVflip = [](const cv::Mat& m) { return flipped(m, 0); };
const Filter kCclockFlip = [](const cv::Mat& m) {  // transpose=cclock_flip
    return flipped(rotated(m, cv::ROTATE_90_COUNTERCLOCKWISE), 0);
};
const Filter kClockFlip = [](const cv::Mat& m) {  // transpose=clock_flip
    return flipped(rotated(m, cv::ROTATE_90_CLOCKWISE), 0);
};
const Filter kNone = [](const cv::Mat& m) { return m.clone(); };

struct TurnCase {
    const char* name;
    fixture::DisplayMatrix matrix;
    Filter ffmpeg;  // what ffmpeg's autorotation inserts for the matrix
    Corner block;   // where the top-left block is shown
    Side bar;       // where the right-hand bar is shown
};

std::vector<TurnCase> turnCases() {
    using fixture::turningMatrix;
    return {
        {"rotate=90, a phone filming upright", turningMatrix(90), kClock, Corner::TopRight,
         Side::Bottom},
        {"rotate=-90", turningMatrix(-90), kCclock, Corner::BottomLeft, Side::Top},
        {"rotate=180", turningMatrix(180), kHflipVflip, Corner::BottomRight, Side::Left},
        {"rotate=270", turningMatrix(270), kCclock, Corner::BottomLeft, Side::Top},
        {"mirrored left to right", turningMatrix(0, true, false), kHflip, Corner::TopRight,
         Side::Left},
        {"mirrored upside down", turningMatrix(0, false, true), kVflip, Corner::BottomLeft,
         Side::Right},
        {"rotate=90, mirrored left to right", turningMatrix(90, true, false), kCclockFlip,
         Corner::TopLeft, Side::Bottom},
        {"rotate=90, mirrored upside down", turningMatrix(90, false, true), kClockFlip,
         Corner::BottomRight, Side::Top},
        // ffmpeg turns other angles by interpolation; they are left as they are.
        {"rotate=45", turningMatrix(45), kNone, Corner::TopLeft, Side::Right},
        {"a matrix that does not turn", turningMatrix(0), kNone, Corner::TopLeft, Side::Right},
    };
}

cv::Mat firstFrame(FrameReader& reader) {
    cv::Mat frame;
    double ms = 0;
    return reader.read(frame, ms) ? frame : cv::Mat();
}

bool sameBytes(const cv::Mat& a, const cv::Mat& b) {
    return !a.empty() && a.size() == b.size() && a.type() == b.type() &&
           cv::norm(a, b, cv::NORM_INF) == 0;
}

TEST(DisplayTurn, BothDecodersAndTheProbeShowAClipAsFfmpegsAutorotationDoes) {
    TempDir dir;
    const std::string plain = dir.file("plain.avi");
    ASSERT_TRUE(writeMarkedClip(plain));
    FfmpegReader plainReader;
    ASSERT_TRUE(plainReader.open(plain));
    const cv::Mat coded = firstFrame(plainReader);
    ASSERT_EQ(brightCorner(coded), Corner::TopLeft);
    ASSERT_EQ(darkSide(coded), Side::Right);

    int index = 0;
    for (const TurnCase& c : turnCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("turned" + std::to_string(index++) + ".mov");
        ASSERT_TRUE(fixture::remuxWithMatrix(plain, path, c.matrix));
        const cv::Mat expected = c.ffmpeg(coded);
        // The table's own reading of ffmpeg's filters.
        ASSERT_EQ(brightCorner(expected), c.block);
        ASSERT_EQ(darkSide(expected), c.bar);

        FfmpegReader direct;
        ASSERT_TRUE(direct.open(path));
        const cv::Mat fromDirect = firstFrame(direct);
        EXPECT_EQ(brightCorner(fromDirect), c.block);
        EXPECT_EQ(darkSide(fromDirect), c.bar);
        EXPECT_TRUE(sameBytes(fromDirect, expected));
        EXPECT_EQ(direct.fact(SourceFact::FrameWidth), expected.cols);
        EXPECT_EQ(direct.fact(SourceFact::FrameHeight), expected.rows);

        // The capture, loaded as a run with --decoder opencv loads it.
        const std::unique_ptr<SourceReader> capture = openCapture(path);
        ASSERT_TRUE(capture);
        EXPECT_EQ(capture->fact(SourceFact::FrameWidth), expected.cols);
        EXPECT_EQ(capture->fact(SourceFact::FrameHeight), expected.rows);
        EXPECT_TRUE(sameBytes(firstFrame(*capture), expected));

        const std::optional<SourceProbe> probe = readSource(path);
        ASSERT_TRUE(probe);
        EXPECT_EQ(int(probe->width), expected.cols);
        EXPECT_EQ(int(probe->height), expected.rows);
        EXPECT_TRUE(sameBytes(probe->firstImage, expected));
    }
}

// Where each pixel goes is where the frame's own turning puts it, for every
// turn, on a frame of odd sides so no turn can pass for another.
TEST(DisplayTurn, TurnedPointIsWhereTheTurnPutsAPixel) {
    cv::Mat numbered(3, 5, CV_32SC1);
    for (int i = 0; i < numbered.rows * numbered.cols; ++i) numbered.at<int>(i) = i;
    for (const DisplayTurn turn :
         {DisplayTurn::None, DisplayTurn::Clockwise, DisplayTurn::CounterClockwise,
          DisplayTurn::HalfTurn, DisplayTurn::MirrorLeftRight, DisplayTurn::MirrorUpDown,
          DisplayTurn::Transpose, DisplayTurn::AntiTranspose}) {
        cv::Mat turned;
        turnFrame(numbered, turned, turn);
        for (int y = 0; y < numbered.rows; ++y) {
            for (int x = 0; x < numbered.cols; ++x) {
                const cv::Point at = turnedPoint({x, y}, numbered.size(), turn);
                ASSERT_TRUE(at.inside(cv::Rect(0, 0, turned.cols, turned.rows)))
                    << int(turn) << " " << x << "," << y;
                EXPECT_EQ(turned.at<int>(at), numbered.at<int>(y, x))
                    << int(turn) << " " << x << "," << y;
            }
        }
    }
}

// Lines-only conversion converts the coded rows behind the lines asked for:
// the rows of a frame shown with its rows as rows (turned half, mirrored),
// the columns of one turned a quarter. The pixels in both a row and a column
// asked for (an empty set: all) are the whole frame's exactly, on every
// frame; a reader offered the wrong kind of lines refuses.
TEST(DisplayTurn, LinesOnlyConversionGivesThePixelsAskedForAsShown) {
    TempDir dir;
    const std::string plain = dir.file("noise.avi");
    {
        cv::VideoWriter writer(plain, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25,
                               cv::Size(kWidth, kHeight));
        ASSERT_TRUE(writer.isOpened());
        cv::RNG rng(7);
        for (int i = 0; i < 4; ++i) {
            cv::Mat noise(kHeight, kWidth, CV_8UC3);
            rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
            writer.write(noise);
        }
    }
    int index = 0;
    for (const TurnCase& c : turnCases()) {
        const std::string path = dir.file("turned" + std::to_string(index++) + ".mov");
        ASSERT_TRUE(fixture::remuxWithMatrix(plain, path, c.matrix)) << c.name;
        FfmpegReader probe;
        ASSERT_TRUE(probe.open(path));
        const cv::Mat first = firstFrame(probe);
        ASSERT_FALSE(first.empty());
        const bool quarter = first.size() != cv::Size(kWidth, kHeight);
        // Scattered lines, and a run at the far end.
        std::vector<bool> rows(size_t(first.rows)), columns(size_t(first.cols));
        for (int r = 0; r < first.rows; ++r) rows[size_t(r)] = r % 7 == 2 || r > first.rows - 5;
        for (int x = 0; x < first.cols; ++x) columns[size_t(x)] = x % 5 == 1 || x > first.cols - 4;
        const std::vector<bool> none;
        EXPECT_FALSE(quarter ? probe.convertOnly(rows, none) : probe.convertOnly(none, columns))
            << c.name;
        const std::pair<const std::vector<bool>*, const std::vector<bool>*> offers[] = {
            {&rows, &columns}, {quarter ? &none : &rows, quarter ? &columns : &none}};
        for (const auto& [offeredRows, offeredColumns] : offers) {
            const std::string what = std::string(c.name) + (offeredRows->empty() ? ", every row"
                                                            : offeredColumns->empty()
                                                                ? ", every column"
                                                                : "");
            FfmpegReader whole, lines;
            ASSERT_TRUE(whole.open(path) && lines.open(path)) << what;
            cv::Mat expected = firstFrame(whole), got = firstFrame(lines);
            ASSERT_TRUE(lines.convertOnly(*offeredRows, *offeredColumns)) << what;
            double ms = 0;
            int frames = 1;
            while (whole.read(expected, ms)) {
                ASSERT_TRUE(lines.read(got, ms)) << what;
                ASSERT_EQ(got.size(), expected.size()) << what;
                ++frames;
                for (int r = 0; r < got.rows; ++r) {
                    if (!offeredRows->empty() && !(*offeredRows)[size_t(r)]) continue;
                    for (int x = 0; x < got.cols; ++x) {
                        if (!offeredColumns->empty() && !(*offeredColumns)[size_t(x)]) continue;
                        ASSERT_EQ(got.at<cv::Vec3b>(r, x), expected.at<cv::Vec3b>(r, x))
                            << what << ", frame " << frames << ", at " << x << "," << r;
                    }
                }
            }
            EXPECT_EQ(frames, 4) << what;
            EXPECT_TRUE(lines.convertingRowsOnly()) << what;
        }
    }
}

}  // namespace
