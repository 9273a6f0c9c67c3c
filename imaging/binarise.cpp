// Placeholder bodies until the imaging module lands; the table is final.
#include "imaging/binarise.h"

#include "imaging/diffusion.h"

namespace {
constexpr BinariseInfo kAlgorithms[] = {
    {"四向误差扩散", diffuseFourDirection, 10, 1600},
    {"标准误差扩散", diffuseStandard, 10, 1600},
    {"多阀值帧", multiThresholdFrame, 5, 200},
    {"阀值", thresholdFrame, 0, 0},
};
}  // namespace

const BinariseInfo& binariseInfo(BinariseAlgorithm algorithm) {
    const int i = static_cast<int>(algorithm);
    return kAlgorithms[i >= 0 && i < 4 ? i : 0];
}

int thresholdFrame(const cv::Mat&, cv::Mat&, uint32_t, double, double) { return 0; }
int multiThresholdFrame(const cv::Mat&, cv::Mat&, uint32_t, double, double) { return 0; }
int diffuseStandard(const cv::Mat&, cv::Mat&, uint32_t, double, double) { return 0; }
int diffuseFourDirection(const cv::Mat&, cv::Mat&, uint32_t, double, double) { return 0; }
int binariseFrame(const cv::Mat&, cv::Mat&, uint32_t, const OutputParams&) { return 0; }
