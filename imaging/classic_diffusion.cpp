#include "imaging/classic_diffusion.h"

#include <algorithm>
#include <vector>

#include "imaging/diffusion_engine.h"
#include "types/algorithm.h"

namespace {

// A cut far outside 0..255 lets error pile up until it reaches the cut; held
// within -1024..1024 the cells stay far from int32 overflow. The sliders'
// 1..256 is well inside.
int32_t cutOf(double T) {
    if (!(T > -1024)) return -1024;  // NaN included
    if (T > 1024) return 1024;
    return static_cast<int32_t>(T);
}

// The decisions below are written without a branch: on real images light and
// dark follow no pattern a predictor could learn. Each gives -1 for light, 0
// for dark.

struct PlainCut {
    int32_t cut;
    int32_t light(int32_t v, int) const { return -static_cast<int32_t>(v >= cut); }
};

// Keeping the previous colour within the band is a cut moved by the band
// toward that colour: down for a cell that was light, up for a dark one. The
// cell's own cut is worked out off the critical path.
struct HeldCut {
    int32_t lightCut, darkCut;  // trunc(T) - band, trunc(T) + band
    const uint8_t* previous;
    int32_t light(int32_t v, int x) const {
        const int32_t cut = previous[x] != 0 ? lightCut : darkCut;
        return -static_cast<int32_t>(v >= cut);
    }
};

// Writes the cell's colour and returns its error.
inline int32_t visit(int32_t v, int32_t light, uint8_t& out) {
    out = static_cast<uint8_t>(light);
    return v - (light & 255);
}

// Floyd-Steinberg runs on the engine of imaging/diffusion_engine.h. Each row
// function below visits one row in direction DX as that engine does. in and
// out point at the row's first pixel; err at the error it has received, below
// (and below2) at the rows that receive its shares. A share for the cell just
// ahead is kept in a register; shares for the row below are summed in
// registers so each cell there is stored once per row.

// Floyd-Steinberg's shares add up to the error exactly: the fourth takes
// what the other three leave.
template <class Cut>
struct FloydSteinbergVisit {
    Cut cut;
    Shares7351 operator()(int32_t v, int x, uint8_t& out) const {
        const int32_t e = visit(v, cut.light(v, x), out);
        const int32_t ahead = e * 7 / 16, behindBelow = e * 3 / 16, below = e * 5 / 16;
        return {ahead, behindBelow, below, e - ahead - behindBelow - below};
    }
};

template <int DX, class Cut>
void sierraLiteRow(const uint8_t* in, uint8_t* out, int W, const Cut& cut, const int32_t* err,
                   int32_t* below) {
    int32_t ahead = 0;
    int32_t cell = 0;  // shares so far for below[x]
    const int first = DX > 0 ? 0 : W - 1, end = DX > 0 ? W : -1;
    for (int x = first; x != end; x += DX) {
        const int32_t v = in[x] + err[x] + ahead;
        const int32_t e = visit(v, cut.light(v, x), out[x]);
        ahead = e / 2;
        const int32_t behindBelow = e / 4;
        below[x - DX] = cell + behindBelow;
        cell = e - ahead - behindBelow;
    }
    below[end - DX] = cell;
}

// below already holds what the row above sent two rows down, so it is added
// to; below2 is written fresh.
template <int DX, class Cut>
void atkinsonRow(const uint8_t* in, uint8_t* out, int W, const Cut& cut, const int32_t* err,
                 int32_t* below, int32_t* below2) {
    int32_t ahead = 0, ahead2 = 0;
    int32_t behindCell = 0, cell = 0;  // shares so far for below[x - DX], below[x]
    const int first = DX > 0 ? 0 : W - 1, end = DX > 0 ? W : -1;
    for (int x = first; x != end; x += DX) {
        const int32_t v = in[x] + err[x] + ahead;
        const int32_t e = visit(v, cut.light(v, x), out[x]);
        const int32_t s = e / 8;
        ahead = ahead2 + s;
        ahead2 = s;
        below[x - DX] += behindCell + s;
        behindCell = cell + s;
        cell = s;
        below2[x] = s;
    }
    const int last = end - DX;
    below[last] += behindCell;
    below[last + DX] += cell;
}

template <class Row>
void forEachSerpentineRow(int H, Row row) {
    for (int y = 0; y < H; ++y) row(y, (y & 1) == 0 ? 1 : -1);
}

// cutOfRow(y) gives the decision for row y.
template <class CutOfRow>
void diffuseWith(const cv::Mat& gray, cv::Mat& output, ClassicKernel kernel, CutOfRow cutOfRow) {
    const int W = gray.cols, H = gray.rows;
    switch (kernel) {
        case ClassicKernel::FloydSteinberg:
            diffuse7351(gray, output, kStandardOrder, [&](int y) {
                return FloydSteinbergVisit<decltype(cutOfRow(y))>{cutOfRow(y)};
            });
            break;
        case ClassicKernel::SierraLite: {
            ErrorRows rows(2, W);
            forEachSerpentineRow(H, [&](int y, int dx) {
                const uint8_t* in = gray.ptr<uint8_t>(y);
                uint8_t* out = output.ptr<uint8_t>(y);
                const int32_t* err = rows.row(y & 1);
                int32_t* below = rows.row((y + 1) & 1);
                const auto cut = cutOfRow(y);
                if (dx > 0)
                    sierraLiteRow<1>(in, out, W, cut, err, below);
                else
                    sierraLiteRow<-1>(in, out, W, cut, err, below);
            });
            break;
        }
        case ClassicKernel::Atkinson: {
            ErrorRows rows(3, W);
            forEachSerpentineRow(H, [&](int y, int dx) {
                const uint8_t* in = gray.ptr<uint8_t>(y);
                uint8_t* out = output.ptr<uint8_t>(y);
                const int32_t* err = rows.row(y % 3);
                int32_t* below = rows.row((y + 1) % 3);
                int32_t* below2 = rows.row((y + 2) % 3);
                // That ring row last held the previous row's errors: the scan
                // overwrites its cells, the pads are cleared here.
                std::fill(below2 - 2, below2, 0);
                std::fill(below2 + W, below2 + W + 2, 0);
                const auto cut = cutOfRow(y);
                if (dx > 0)
                    atkinsonRow<1>(in, out, W, cut, err, below, below2);
                else
                    atkinsonRow<-1>(in, out, W, cut, err, below, below2);
            });
            break;
        }
    }
}

}  // namespace

void diffuseClassicGray(const cv::Mat& gray, cv::Mat& output, ClassicKernel kernel, double T) {
    const PlainCut cut{cutOf(T)};
    diffuseWith(gray, output, kernel, [cut](int) { return cut; });
}

void diffuseClassicGrayHeld(const cv::Mat& gray, const cv::Mat& previous, cv::Mat& output,
                            ClassicKernel kernel, double T, int band) {
    const int32_t cut = cutOf(T);
    const int32_t b = std::clamp(band, 0, 1024);
    if (b == 0) {
        diffuseClassicGray(gray, output, kernel, T);
        return;
    }
    diffuseWith(gray, output, kernel, [&](int y) {
        return HeldCut{cut - b, cut + b, previous.ptr<uint8_t>(y)};
    });
}

// The table's steps (imaging/binarise.cpp): held against the run's last frame
// when the run gives one.
namespace {
void diffuseClassicStep(const cv::Mat& gray, cv::Mat& output, ClassicKernel kernel,
                        const StepInput& in) {
    if (in.previous != nullptr)
        diffuseClassicGrayHeld(gray, *in.previous, output, kernel, in.threshold, in.holdBand);
    else
        diffuseClassicGray(gray, output, kernel, in.threshold);
}
}  // namespace

void diffuseFloydSteinberg(const cv::Mat& gray, cv::Mat& output, const StepInput& in) {
    diffuseClassicStep(gray, output, ClassicKernel::FloydSteinberg, in);
}
void diffuseAtkinson(const cv::Mat& gray, cv::Mat& output, const StepInput& in) {
    diffuseClassicStep(gray, output, ClassicKernel::Atkinson, in);
}
void diffuseSierraLite(const cv::Mat& gray, cv::Mat& output, const StepInput& in) {
    diffuseClassicStep(gray, output, ClassicKernel::SierraLite, in);
}
