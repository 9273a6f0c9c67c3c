// The window's two error diffusions, the table's steps (imaging/binarise.cpp).
// The standard one always scans rows top to bottom, odd rows left to right;
// the four-direction one takes the vertical direction and row phase from bits
// 0 and 1 of the counter, so counter mod 4 = 3 gives the standard scan. g
// (0.01..16) sets how much of each error travels, T (1..256) the cut
// v >= trunc(T).
#include "imaging/diffusion_kernel.h"
#include "types/algorithm.h"

void diffuseStandard(const cv::Mat& gray, cv::Mat& output, const StepInput& in) {
    diffuseGray(gray, output, kStandardOrder, in.grayLevel, in.threshold);
}

void diffuseFourDirection(const cv::Mat& gray, cv::Mat& output, const StepInput& in) {
    diffuseGray(gray, output, fourDirectionOrder(in.counter), in.grayLevel, in.threshold);
}
