#pragma once
// Ordered dithering with the recursive Bayer index matrices, one algorithm
// per matrix size. The result depends only on the pixel's gray value
// and its position, so a still scene gives the same bytes in every frame; the
// counter and g are ignored.
//
// Pixel (x, y) takes index i = M[y mod N][x mod N] of the N x N matrix M and
// the cut floor((2i + 1) * 255 / (2 N^2)) + trunc(T) - 128; it is light when its
// gray value is above that cut. The N^2 cuts sit in the middle of N^2 equal
// bands of 0..255, so at T = 128 a uniform gray v lights round(v N^2 / 255) of
// every N^2 pixels (2 v N^2 is even and (2i + 1) * 255 odd: there is no tie).
// T moves every cut by the same amount: above 128 the picture darkens, below it
// brightens, like the cut of the other algorithms.
#include <array>
#include <cstdint>
#include <opencv2/core.hpp>

// M_1 = {0}; M_2N = {4 M_N, 4 M_N + 2; 4 M_N + 3, 4 M_N + 1}.
template <int N>
constexpr std::array<std::array<uint8_t, N>, N> bayerMatrix() {
    static_assert(N >= 1 && N <= 16 && (N & (N - 1)) == 0, "N is a power of two up to 16");
    std::array<std::array<uint8_t, N>, N> m{};
    if constexpr (N > 1) {
        constexpr int H = N / 2;
        constexpr auto half = bayerMatrix<H>();
        constexpr int quadrant[2][2] = {{0, 2}, {3, 1}};
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x)
                m[y][x] = static_cast<uint8_t>(4 * half[y % H][x % H] + quadrant[y / H][x / H]);
    }
    return m;
}

// gray and output: 8-bit one channel, the same size. size: 2, 4 or 8 (any other
// value counts as 4).
void orderedDitherGray(const cv::Mat& gray, cv::Mat& output, int size, double T);
