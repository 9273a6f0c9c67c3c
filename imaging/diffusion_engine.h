#pragma once
// The one engine behind every 7/3/5/1 error diffusion (the window's two and
// Floyd-Steinberg): a serpentine scan over error rows, a cell's value being
// its gray value plus the error it has received. The diffusions differ only in
// how a cell's value becomes its colour and four shares, which the caller
// gives as a visit. They cannot share that too: the window's shares are each
// trunc(e * weight / (256 / g)), so part of the error is dropped, where
// Floyd-Steinberg's fourth share takes what the other three leave.
#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

struct ScanOrder {
    bool downward;            // rows top to bottom, else bottom to top
    bool oddRowsLeftToRight;  // rows counted from 1 at the top; even rows run the other way
};

// Top to bottom, the first row left to right: Floyd-Steinberg's scan and the
// standard diffusion's.
inline constexpr ScanOrder kStandardOrder{true, true};

// Rows of W cells plus two pad cells on each side, which take the shares that
// fall outside the frame so the inner loops need no edge tests.
class ErrorRows {
public:
    ErrorRows(int rows, int width)
        : stride_(static_cast<size_t>(width) + 2 * kPad),
          cells_(static_cast<size_t>(rows) * stride_, 0) {}
    // Cell 0 of row r (ring index), with cells -2 .. width + 1 addressable.
    int32_t* row(int r) { return cells_.data() + static_cast<size_t>(r) * stride_ + kPad; }

private:
    static constexpr size_t kPad = 2;
    size_t stride_;
    std::vector<int32_t> cells_;
};

// What one cell passes on: to the next cell of its row, and to the three
// cells below it (behind, straight, ahead, "ahead" being the row's scan
// direction).
struct Shares7351 {
    int32_t ahead, behindBelow, below, aheadBelow;
};

// Visits one row in direction DX. in and out point at the row's first pixel,
// err at the error it has received, below at the row that receives its
// shares; below is overwritten. The ahead share stays in a register: the only
// cell it reaches is the next one visited. Each cell below takes three shares
// from three successive visits; they are summed in registers and stored once.
template <int DX, class Visit>
void diffuse7351Row(const uint8_t* in, uint8_t* out, int W, const Visit& visit,
                    const int32_t* err, int32_t* below) {
    int32_t ahead = 0;
    int32_t behindCell = 0;  // shares so far for below[x - DX]
    int32_t cell = 0;        // shares so far for below[x]
    const int first = DX > 0 ? 0 : W - 1, end = DX > 0 ? W : -1;
    for (int x = first; x != end; x += DX) {
        const int32_t v = in[x] + err[x] + ahead;
        const Shares7351 s = visit(v, x, out[x]);
        ahead = s.ahead;
        below[x - DX] = behindCell + s.behindBelow;
        behindCell = cell + s.below;
        cell = s.aheadBelow;
    }
    const int last = end - DX;
    below[last] = behindCell;
    below[last + DX] = cell;
}

// gray and output: 8-bit one channel, the same size (the caller sees to it).
// visitOfRow(y) gives, for gray row y, a callable visit(v, x, out) that writes
// the colour of the cell of value v at column x into out (0 or 255) and
// returns its shares.
template <class VisitOfRow>
void diffuse7351(const cv::Mat& gray, cv::Mat& output, ScanOrder order, VisitOfRow visitOfRow) {
    const int W = gray.cols, H = gray.rows;
    ErrorRows rows(2, W);
    for (int i = 0; i < H; ++i) {
        const int y = order.downward ? i : H - 1 - i;
        const bool oddRow = (y & 1) == 0;  // counted from 1
        const uint8_t* in = gray.ptr<uint8_t>(y);
        uint8_t* out = output.ptr<uint8_t>(y);
        const int32_t* err = rows.row(i & 1);
        int32_t* below = rows.row((i + 1) & 1);
        const auto& visit = visitOfRow(y);  // a reference to a table, or a small object kept here
        if (oddRow == order.oddRowsLeftToRight)
            diffuse7351Row<1>(in, out, W, visit, err, below);
        else
            diffuse7351Row<-1>(in, out, W, visit, err, below);
    }
}
