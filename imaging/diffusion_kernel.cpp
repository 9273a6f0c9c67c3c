#include "imaging/diffusion_kernel.h"

#include <array>

namespace {

struct Shares {
    int32_t ahead, behindNext, next, aheadNext;
};

// (e * weight) / D in double, truncated toward zero: a negative error gives
// negative shares of the same size.
Shares directShares(int32_t e, double D) {
    const double d = e;
    return {static_cast<int32_t>(d * 7 / D), static_cast<int32_t>(d * 3 / D),
            static_cast<int32_t>(d * 5 / D), static_cast<int32_t>(d * 1 / D)};
}

// With g up to 16 and c in 1..256 no error leaves -255..255. The shares reaching
// a cell weigh 16 / D = g / 16 <= 1 in all, so while every earlier |e| <= 255 the
// cell holds its gray value +-255, within -255..510, and its own error is v - 255
// in c - 255..255 or v in -255..c - 1. Cells outside that range (g or T out of
// range) take the direct form.
constexpr int32_t kLowestCell = -255;
constexpr int32_t kHighestCell = 510;
constexpr int32_t kMaxError = 255;

// Everything a visit needs, looked up by the cell's value: the visit's
// critical path is then one add and one load (the ahead share of one cell is
// part of the next cell's value).
class CellTable {
public:
    CellTable(double D, int32_t c) : D_(D), c_(c) {
        // Multiplication and division round symmetrically, so a negative error's
        // shares are exactly the negated shares of its magnitude.
        std::array<Shares, kMaxError + 1> byError;
        for (int32_t e = 0; e <= kMaxError; ++e)
            byError[static_cast<size_t>(e)] = directShares(e, D);
        for (int32_t v = kLowestCell; v <= kHighestCell; ++v) {
            const int32_t e = errorOf(v);
            Shares s;
            if (e > kMaxError || e < -kMaxError) {
                s = directShares(e, D);
            } else if (e >= 0) {
                s = byError[static_cast<size_t>(e)];
            } else {
                const Shares& p = byError[static_cast<size_t>(-e)];
                s = {-p.ahead, -p.behindNext, -p.next, -p.aheadNext};
            }
            const auto i = static_cast<size_t>(v - kLowestCell);
            ahead_[i] = s.ahead;
            rest_[i] = {s.behindNext, s.next, s.aheadNext};
        }
    }

    int32_t errorOf(int32_t v) const { return v >= c_ ? v - 255 : v; }
    static bool covers(int32_t v) {
        return static_cast<uint32_t>(v - kLowestCell) <=
               static_cast<uint32_t>(kHighestCell - kLowestCell);
    }
    int32_t ahead(int32_t v) const { return ahead_[static_cast<size_t>(v - kLowestCell)]; }
    struct Rest {
        int32_t behindNext, next, aheadNext;
    };
    const Rest& rest(int32_t v) const { return rest_[static_cast<size_t>(v - kLowestCell)]; }
    double D() const { return D_; }

private:
    static constexpr size_t kSize = kHighestCell - kLowestCell + 1;
    double D_;
    int32_t c_;
    std::array<int32_t, kSize> ahead_;
    std::array<Rest, kSize> rest_;
};

struct Buffer {
    cv::Mat cells;  // (H + 2) x (W + 2), CV_32S
    int W, H;
};

// The border cells are never read, so only the image cells are filled.
Buffer makeBuffer(const cv::Mat& gray) {
    Buffer b{cv::Mat(gray.rows + 2, gray.cols + 2, CV_32S), gray.cols, gray.rows};
    cv::Mat inner = b.cells(cv::Rect(1, 1, b.W, b.H));
    gray.convertTo(inner, CV_32S);
    return b;
}

// Calls row(y, next, dx) for every row in scan order: y and next are buffer
// rows (1..H, next one further along the vertical scan), dx is +1 or -1.
template <class Row>
void forEachRow(int H, ScanOrder order, Row row) {
    const int dy = order.downward ? 1 : -1;
    for (int i = 0; i < H; ++i) {
        const int y = order.downward ? 1 + i : H - i;
        const bool odd = (y & 1) != 0;
        const bool leftToRight = odd == order.oddRowsLeftToRight;
        row(y, y + dy, leftToRight ? 1 : -1);
    }
}

// Visits one row in direction DX. The ahead share stays in a register: the
// only cell it reaches is the next one visited (or the border after the last).
// Each next-row cell takes three shares from three successive visits; they are
// summed in registers and added to the cell once.
template <int DX>
void scanRow(const CellTable& table, int32_t c, int W, const int32_t* cur, int32_t* nxt,
             uint8_t* out) {
    int32_t carry = 0;
    int32_t behindCell = 0;  // shares so far for nxt[x - DX]
    int32_t cell = 0;        // shares so far for nxt[x]
    const int first = DX > 0 ? 1 : W, end = DX > 0 ? W + 1 : 0;
    for (int x = first; x != end; x += DX) {
        const int32_t v = cur[x] + carry;
        // Written without a branch: on real images light and dark do not follow
        // a pattern the predictor could learn.
        out[x - 1] = static_cast<uint8_t>(-static_cast<int32_t>(v >= c));
        int32_t behindNext, next, aheadNext;
        if (CellTable::covers(v)) [[likely]] {
            carry = table.ahead(v);
            const CellTable::Rest& r = table.rest(v);
            behindNext = r.behindNext;
            next = r.next;
            aheadNext = r.aheadNext;
        } else {
            const Shares s = directShares(table.errorOf(v), table.D());
            carry = s.ahead;
            behindNext = s.behindNext;
            next = s.next;
            aheadNext = s.aheadNext;
        }
        nxt[x - DX] += behindCell + behindNext;
        behindCell = cell + next;
        cell = aheadNext;
    }
    const int last = end - DX;
    nxt[last] += behindCell;
    nxt[last + DX] += cell;
}

}  // namespace

void diffuseGray(const cv::Mat& gray, cv::Mat& output, ScanOrder order, double g, double T) {
    Buffer b = makeBuffer(gray);
    const auto c = static_cast<int32_t>(T);
    const CellTable table(256 / g, c);
    forEachRow(b.H, order, [&](int y, int next, int dx) {
        const int32_t* cur = b.cells.ptr<int32_t>(y);
        int32_t* nxt = b.cells.ptr<int32_t>(next);
        uint8_t* out = output.ptr<uint8_t>(y - 1);
        if (dx > 0)
            scanRow<1>(table, c, b.W, cur, nxt, out);
        else
            scanRow<-1>(table, c, b.W, cur, nxt, out);
    });
}

void diffuseGrayDirect(const cv::Mat& gray, cv::Mat& output, ScanOrder order, double g, double T) {
    Buffer b = makeBuffer(gray);
    const double D = 256 / g;
    const auto c = static_cast<int32_t>(T);
    forEachRow(b.H, order, [&](int y, int next, int dx) {
        int32_t* cur = b.cells.ptr<int32_t>(y);
        int32_t* nxt = b.cells.ptr<int32_t>(next);
        uint8_t* out = output.ptr<uint8_t>(y - 1);
        for (int i = 0, x = dx > 0 ? 1 : b.W; i < b.W; ++i, x += dx) {
            const int32_t v = cur[x];
            int32_t e = v;
            out[x - 1] = 0;
            if (v >= c) {
                out[x - 1] = 255;
                e = v - 255;
            }
            const Shares s = directShares(e, D);
            cur[x + dx] += s.ahead;
            nxt[x - dx] += s.behindNext;
            nxt[x] += s.next;
            nxt[x + dx] += s.aheadNext;
        }
    });
}
