/*
 * Turns a data file into bytes, the bytes into frames, and the frames into pictures. readPanelData
 * checks the file through its open descriptor and then reads it raw or as C text; framesOf cuts
 * the bytes up by size and rule. All drawing comes down to panelIndexRow, which gives one row of
 * palette indices that drawPanel colours, for a single picture or for a place on a sheet. Sheets
 * need sheetLayout first, since blankSheet and drawOnSheet take their sizes and positions from it.
 */
#include "core/panel_view.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>

#include "encode/c_array_reader.h"
#include "encode/frame_unpacker.h"
#include "encode/staged_file.h"
#include "source/capture_loader.h"
#include "encode/panel_presets.h"

namespace {

bool isCText(const std::string& path) {
    const size_t dot = path.rfind('.');
    // A slash after the last dot means the dot belongs to a directory: "frames.c/raw" has no
    // extension and is read as raw bytes.
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* known : {"c", "h", "cpp", "hpp", "cc", "ino", "txt"})
        if (ext == known) return true;
    return false;
}

// An open file, closed with this.
struct OpenFile {
    int fd = -1;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

// A regular file of at most kPanelDataLimit bytes, opened.
// A problem about path (DataUnreadable, DataNotAFile, DataTooLarge).
Problem dataProblem(ProblemCode code, const std::string& path) {
    Problem p(code, path);
    if (code == ProblemCode::DataTooLarge) p.limit = kPanelDataLimit;
    return p;
}

Result<void> openRegularFile(const std::string& path, OpenFile& file, uint64_t& size) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer for ever.
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file.fd < 0) return dataProblem(ProblemCode::DataUnreadable, path);
    struct stat status {};
    // Asked of the descriptor, not the path, so the file checked is the very one read even if the
    // path is replaced meanwhile.
    if (::fstat(file.fd, &status) != 0) return dataProblem(ProblemCode::DataUnreadable, path);
    if (!S_ISREG(status.st_mode)) return dataProblem(ProblemCode::DataNotAFile, path);
    size = static_cast<uint64_t>(status.st_size);
    if (size > kPanelDataLimit) return dataProblem(ProblemCode::DataTooLarge, path);
    return {};
}

// The whole of the open file, up to kPanelDataLimit bytes.
Result<void> readWhole(int fd, const std::string& path, uint64_t size, std::vector<uint8_t>& bytes) {
    // One byte more than stated, to see the end; a file growing meanwhile is
    // read on, up to the limit.
    bytes.resize(static_cast<size_t>(size) + 1);
    size_t have = 0;
    for (;;) {
        // A full buffer must grow before the next read: a read of zero bytes returns 0 and would
        // pass for the end of the file. Growth doubles but stops one byte past the limit, enough
        // to tell a file at the limit from one beyond it.
        if (have == bytes.size()) {
            if (have > kPanelDataLimit) return dataProblem(ProblemCode::DataTooLarge, path);
            bytes.resize(static_cast<size_t>(std::min<uint64_t>(kPanelDataLimit + 1, have * 2)));
        }
        const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return dataProblem(ProblemCode::DataUnreadable, path);
        }
        have += static_cast<size_t>(n);
    }
    if (have > kPanelDataLimit) return dataProblem(ProblemCode::DataTooLarge, path);
    bytes.resize(have);
    return {};
}

// The open file as C text, read a piece at a time up to kPanelDataLimit bytes.
class FileText : public CTextSource {
public:
    explicit FileText(int fd) : fd_(fd) {}

    size_t read(char* buffer, size_t size) override {
        // Leaves room for one byte past the limit. A file of exactly kPanelDataLimit bytes still
        // asks for 1 more and gets 0, the ordinary end; size falls to 0 only once that extra byte
        // has been read.
        size = static_cast<size_t>(std::min<uint64_t>(size, kPanelDataLimit + 1 - done_));
        for (;;) {
            if (size == 0) {
                tooLarge_ = true;
                return 0;
            }
            const ssize_t n = ::read(fd_, buffer, size);
            if (n < 0 && errno == EINTR) continue;
            // The caller gets 0 for a failure as for the end of the text; only problem() tells
            // them apart afterwards.
            if (n < 0) failed_ = true;
            if (n <= 0) return 0;
            done_ += static_cast<uint64_t>(n);
            return static_cast<size_t>(n);
        }
    }

    bool rewind() override {
        // The limit counts afresh for each pass over the file, while a failure already noted stays
        // noted.
        done_ = 0;
        return ::lseek(fd_, 0, SEEK_SET) == 0;
    }

    // What went wrong reading, when something did.
    std::optional<ProblemCode> problem() const {
        if (failed_) return ProblemCode::DataUnreadable;
        if (tooLarge_) return ProblemCode::DataTooLarge;
        return std::nullopt;
    }

private:
    int fd_;
    uint64_t done_ = 0;
    bool failed_ = false, tooLarge_ = false;
};

cv::Vec3b bgr(const cv::Vec3b& rgb) { return {rgb[2], rgb[1], rgb[0]}; }

// A scale of zero or less counts as 1, so the divisions by it below are always defined.
int scaleOf(const PanelLook& look) { return std::max(1, look.scale); }

// The frame in colour into picture, which is panelPictureSize large.
void drawPanel(const cv::Mat& frame, const PanelLook& look, cv::Mat picture) {
    // The order must match panelIndexRow's indices: 0 off, 1 on, 2 grid.
    const cv::Vec3b colours[3] = {bgr(look.off), bgr(look.on), bgr(look.grid)};
    // Sized from the picture but filled by the frame's width times the scale, so a picture
    // narrower than that would be written past its end.
    std::vector<uint8_t> indices(static_cast<size_t>(picture.cols));
    for (int y = 0; y < picture.rows; ++y) {
        panelIndexRow(frame, look, y, indices.data());
        auto* row = picture.ptr<cv::Vec3b>(y);
        for (int x = 0; x < picture.cols; ++x) row[x] = colours[indices[static_cast<size_t>(x)]];
    }
}

// gap + n * (cell + gap), held at INT64_MAX rather than overflowing: such a
// sheet is refused anyway.
int64_t sheetSide(int64_t n, int64_t cell, int64_t gap) {
    int64_t side = 0;
    // Each step feeds the next through side: 3 cells of 10 with a gap of 2 give 12, then 36, then
    // 38.
    if (__builtin_add_overflow(cell, gap, &side) || __builtin_mul_overflow(n, side, &side) ||
        __builtin_add_overflow(side, gap, &side))
        return INT64_MAX;
    return side;
}

}  // namespace

Result<PanelData> readPanelData(const std::string& path, const std::string& arrayName) {
    OpenFile file;
    uint64_t size = 0;
    if (auto opened = openRegularFile(path, file, size); !opened) return opened.problem();
    PanelData data;
    if (!isCText(path)) {
        if (auto read = readWhole(file.fd, path, size, data.bytes); !read) return read.problem();
        return data;
    }
    // Token by token: the text is never held whole, only the array's bytes.
    FileText text(file.fd);
    CArrayRead read = readCArray(text, arrayName);
    // Checked before the array is looked at: a failed read looks like the end of the text to the
    // parser, so an array found then could be cut short.
    if (const auto failed = text.problem()) return dataProblem(*failed, path);
    if (!read.array) {
        // DataNoSuchArray needs both a name asked for and otherArrays set; in the remaining cases
        // the answer is DataNoArray.
        if (arrayName.empty() || !read.otherArrays) return Problem(ProblemCode::DataNoArray, path);
        Problem none(ProblemCode::DataNoSuchArray, path);
        none.where = arrayName;
        return none;
    }
    CArrayData& a = *read.array;
    data.bytes = std::move(a.bytes);
    data.frameMs = a.frameMs;
    data.width = a.width;
    data.height = a.height;
    data.frameBytes = a.frameBytes;
    data.ruleCode = a.ruleCode;
    data.litOne = a.litOne;
    data.arrayName = a.name;
    return data;
}

size_t panelFrameCount(size_t byteCount, int width, int height, const ModuloRule& rule) {
    if (width <= 0 || height <= 0) return 0;
    const size_t frameBytes = packedSize(width, height, rule.scanMode);
    // With 1024 bytes a frame, 3072 bytes hold 3 frames, while 3000 leave a remainder and count as
    // none.
    if (frameBytes == 0 || byteCount % frameBytes != 0) return 0;
    return byteCount / frameBytes;
}

std::vector<cv::Mat> framesOf(const std::vector<uint8_t>& bytes, int width, int height,
                              const ModuloRule& rule) {
    const size_t count = panelFrameCount(bytes.size(), width, height, rule);
    std::vector<cv::Mat> frames;
    // Also keeps the division below from dividing by zero; empty input ends here too.
    if (count == 0) return frames;
    const size_t frameBytes = bytes.size() / count;
    for (size_t at = 0; at < bytes.size(); at += frameBytes)
        frames.push_back(unpackFrame(bytes.data() + at, width, height, rule));
    return frames;
}

std::vector<PanelSize> sizesThatFit(size_t byteCount, uint32_t width, uint32_t height,
                                    int32_t scanMode, size_t limit) {
    std::vector<PanelSize> sizes;
    auto offer = [&](uint32_t w, uint32_t h) {
        // The size given is itself left out, as only alternatives to it are wanted. Once the limit
        // is reached every further call returns here.
        if (sizes.size() >= limit || w == 0 || h == 0 || (w == width && h == height)) return;
        const size_t frame = packedSize(w, h, scanMode);
        if (frame == 0 || byteCount % frame != 0) return;
        for (const PanelSize& s : sizes)
            if (s.width == w && s.height == h) return;
        sizes.push_back({w, h});
    };
    for (const PanelPreset& p : panelPresets()) offer(p.width, p.height);
    // Multiples of 8 first: panels come in those.
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t other = 1; other <= 1024; ++other) {
            // Pass 0 takes 8, 16 and so on up to 1024, pass 1 the heights and widths between them.
            if ((other % 8 == 0) != (pass == 0)) continue;
            offer(width, other);
            offer(other, height);
        }
    }
    return sizes;
}

PanelLook defaultLook(bool setBitLit) {
    PanelLook look;
    // A dark 1 bit keeps the colours PanelLook starts with.
    if (setBitLit) {
        look.on = {230, 244, 255};
        look.off = {8, 12, 20};
        look.grid = {36, 40, 48};
    }
    return look;
}

bool pictureFits(const PictureSize& size) {
    // The sides are tested before they are multiplied, so the product is at most 16384 * 16384 =
    // 268435456 and cannot overflow. That full square is still refused by the pixel limit.
    return size.width > 0 && size.height > 0 && size.width <= kPictureSideLimit &&
           size.height <= kPictureSideLimit && size.width * size.height <= kPicturePixelLimit;
}

PictureSize panelPictureSize(int frameWidth, int frameHeight, const PanelLook& look) {
    const int64_t s = scaleOf(look);
    return {int64_t{frameWidth} * s, int64_t{frameHeight} * s};
}

void panelIndexRow(const cv::Mat& frame, const PanelLook& look, int y, uint8_t* row) {
    const int s = scaleOf(look);
    const bool grid = look.showGrid && s >= 3;
    const uint8_t* source = frame.ptr<uint8_t>(y / s);
    // Grid lines take the last row and column of each panel pixel, so they add nothing to the
    // picture's size. At scale 4 they fall on 3, 7, 11 and so on, leaving 3 x 3 of the pixel's own
    // colour.
    const bool gridRow = grid && y % s == s - 1;
    const int width = frame.cols * s;
    for (int x = 0; x < width; ++x) {
        // A pixel of value 0 is a 1 bit.
        const uint8_t index = source[x / s] == 0 ? 1 : 0;
        row[x] = grid && (gridRow || x % s == s - 1) ? 2 : index;
    }
}

cv::Mat panelIndices(const cv::Mat& frame, const PanelLook& look) {
    const int s = scaleOf(look);
    cv::Mat out(frame.rows * s, frame.cols * s, CV_8UC1);
    for (int y = 0; y < out.rows; ++y) panelIndexRow(frame, look, y, out.ptr<uint8_t>(y));
    return out;
}

cv::Mat panelPicture(const cv::Mat& frame, const PanelLook& look) {
    const int s = scaleOf(look);
    cv::Mat out(frame.rows * s, frame.cols * s, CV_8UC3);
    drawPanel(frame, look, out);
    return out;
}

SheetLayout sheetLayout(size_t frameCount, int frameWidth, int frameHeight, const PanelLook& look,
                        int columns) {
    SheetLayout layout;
    if (frameCount == 0) return layout;
    // Held at INT64_MAX so the cast cannot turn a huge count negative.
    const int64_t count = static_cast<int64_t>(std::min<size_t>(frameCount, INT64_MAX));
    layout.columns = std::clamp<int64_t>(columns, 1, count);
    // Rounded up without adding to count first, which could overflow: 10 frames in 4 columns give
    // 2 full rows and 1 more.
    layout.rows = count / layout.columns + (count % layout.columns != 0);
    layout.gap = std::max(2, look.scale);
    layout.cell = panelPictureSize(frameWidth, frameHeight, look);
    layout.sheet = {sheetSide(layout.columns, layout.cell.width, layout.gap),
                    sheetSide(layout.rows, layout.cell.height, layout.gap)};
    return layout;
}

cv::Mat blankSheet(const SheetLayout& layout, const PanelLook& look) {
    // The casts to int hold only for a layout that passed pictureFits. The grid colour is RGB and
    // is turned to BGR here.
    return cv::Mat(static_cast<int>(layout.sheet.height), static_cast<int>(layout.sheet.width),
                   CV_8UC3, cv::Scalar(look.grid[2], look.grid[1], look.grid[0]));
}

void drawOnSheet(cv::Mat& sheet, const SheetLayout& layout, size_t index, const cv::Mat& frame,
                 const PanelLook& look) {
    // Needs a layout made for at least one frame, as an empty one has 0 columns to divide by. With
    // 4 columns, cells 40 wide and a gap of 4, index 5 lands in column 1, row 1, at x = 4 + 44 =
    // 48.
    const int64_t column = static_cast<int64_t>(index) % layout.columns;
    const int64_t row = static_cast<int64_t>(index) / layout.columns;
    const cv::Rect place(static_cast<int>(layout.gap + column * (layout.cell.width + layout.gap)),
                         static_cast<int>(layout.gap + row * (layout.cell.height + layout.gap)),
                         static_cast<int>(layout.cell.width), static_cast<int>(layout.cell.height));
    // The sub-image shares the sheet's pixels, so drawing into it, though passed by value, changes
    // the sheet. The frame must have the size the layout was made for.
    drawPanel(frame, look, sheet(place));
}

Result<void> writePictureFile(const std::string& path, const cv::Mat& picture) {
    // The picture goes to the target handed to the lambda, not to path.
    return writeStagedThrough(
        path, [&picture](const std::string& target) { return writePicture(target, picture); });
}
