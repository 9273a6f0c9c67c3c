#include "imaging/ordered_dither.h"

#include <algorithm>
#include <vector>

#include "types/algorithm.h"

namespace {

// trunc(T) - 128, held where every cut is already below 0 or above 255.
int biasOf(double T) {
    if (!(T > -512)) return -640;  // NaN included: everything light
    if (T > 512) return 384;
    return static_cast<int>(T) - 128;
}

// One row of cuts per matrix row, repeated across the frame's width, so the
// inner loop is a plain compare of two rows. Cuts are kept within -1..255:
// beyond that the answer is the same for every gray value.
template <int N>
std::vector<int16_t> tiledCuts(int width, double T) {
    constexpr auto m = bayerMatrix<N>();
    const int bias = biasOf(T);
    std::vector<int16_t> cuts(static_cast<size_t>(N) * static_cast<size_t>(width));
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = m[y][x % N];
            const int cut = (2 * i + 1) * 255 / (2 * N * N) + bias;
            cuts[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<int16_t>(std::clamp(cut, -1, 255));
        }
    return cuts;
}

template <int N>
void ditherWith(const cv::Mat& gray, cv::Mat& output, double T) {
    const int W = gray.cols;
    const std::vector<int16_t> cuts = tiledCuts<N>(W, T);
    for (int y = 0; y < gray.rows; ++y) {
        const uint8_t* in = gray.ptr<uint8_t>(y);
        uint8_t* out = output.ptr<uint8_t>(y);
        const int16_t* cut = cuts.data() + static_cast<size_t>(y % N) * static_cast<size_t>(W);
        for (int x = 0; x < W; ++x) out[x] = static_cast<uint8_t>(-(in[x] > cut[x]));
    }
}

}  // namespace

void orderedDitherGray(const cv::Mat& gray, cv::Mat& output, int size, double T) {
    switch (size) {
        case 2:
            ditherWith<2>(gray, output, T);
            break;
        case 8:
            ditherWith<8>(gray, output, T);
            break;
        default:
            ditherWith<4>(gray, output, T);
            break;
    }
}

// The table's steps (imaging/binarise.cpp).
void orderedDither2(const cv::Mat& gray, cv::Mat& output, const StepInput& in) {
    ditherWith<2>(gray, output, in.threshold);
}
void orderedDither4(const cv::Mat& gray, cv::Mat& output, const StepInput& in) {
    ditherWith<4>(gray, output, in.threshold);
}
void orderedDither8(const cv::Mat& gray, cv::Mat& output, const StepInput& in) {
    ditherWith<8>(gray, output, in.threshold);
}
