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

    // Written without a branch on the colour: on real images light and dark do
    // not follow a pattern the predictor could learn.
    Shares7351 operator()(int32_t v, int, uint8_t& out) const {
        out = static_cast<uint8_t>(-static_cast<int32_t>(v >= c_));
        if (static_cast<uint32_t>(v - kLowestCell) <=
            static_cast<uint32_t>(kHighestCell - kLowestCell)) [[likely]] {
            const auto i = static_cast<size_t>(v - kLowestCell);
            const Rest& r = rest_[i];
            return {ahead_[i], r.behindNext, r.next, r.aheadNext};
        }
        const Shares s = directShares(errorOf(v), D_);
        return {s.ahead, s.behindNext, s.next, s.aheadNext};
    }

private:
    static constexpr size_t kSize = kHighestCell - kLowestCell + 1;
    double D_;
    int32_t c_;
    // The ahead share apart: it is on the critical path, the rest is not.
    struct Rest {
        int32_t behindNext, next, aheadNext;
    };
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

}  // namespace

void diffuseGray(const cv::Mat& gray, cv::Mat& output, ScanOrder order, double g, double T) {
    const CellTable table(256 / g, static_cast<int32_t>(T));
    diffuse7351(gray, output, order, [&table](int) -> const CellTable& { return table; });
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
