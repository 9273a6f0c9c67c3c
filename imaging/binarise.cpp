#include "imaging/binarise.h"

#include <iterator>
#include <opencv2/imgproc.hpp>

#include "imaging/classic_diffusion.h"
#include "imaging/diffusion.h"
#include "imaging/frame_mark.h"
#include "imaging/gray_frame.h"
#include "imaging/held_diffusion.h"
#include "imaging/ordered_dither.h"

namespace {
constexpr BinariseInfo kAlgorithms[] = {
    {"four-direction", diffuseFourDirection, 10, 1600},
    {"standard", diffuseStandard, 10, 1600},
    {"multi-threshold", multiThresholdFrame, 5, 200},
    {"threshold", thresholdFrame, 0, 0},
    // The gray level does not apply to these: their patterns are their own.
    {"ordered-2x2", orderedDither2, 0, 0},
    {"ordered-4x4", orderedDither4, 0, 0},
    {"ordered-8x8", orderedDither8, 0, 0},
    {"floyd-steinberg", diffuseFloydSteinberg, 0, 0},
    {"atkinson", diffuseAtkinson, 0, 0},
    {"sierra-lite", diffuseSierraLite, 0, 0},
};
}  // namespace

const BinariseInfo& binariseInfo(BinariseAlgorithm algorithm) {
    const int i = static_cast<int>(algorithm);
    static_assert(std::size(kAlgorithms) == kAlgorithmCount);
    return kAlgorithms[i >= 0 && i < kAlgorithmCount ? i : 0];
}

int thresholdFrame(const cv::Mat& source, cv::Mat& output, uint32_t, double, double T) {
    return inGrayFrame(source, output, [T](const cv::Mat& gray, cv::Mat& out) {
        // On 8-bit images OpenCV cuts at floor(T): gray > 127.5 is gray > 127.
        cv::threshold(gray, out, T, 255, cv::THRESH_BINARY);
    });
}

double multiThresholdCut(uint32_t counter, double g, double T) {
    const double gp = g >= 1.5 ? g : 1.5;  // at least two levels, a cycle of one frame
    const auto levels = static_cast<uint32_t>(gp + 0.5);
    const double m = 0.5 * (gp + 0.5);
    const uint32_t k = counter % (levels - 1);
    // Kept in exactly this order of double operations: it decides the truncation.
    return static_cast<double>(static_cast<int64_t>(k * ((255 - T) / m) + T / m));
}

int multiThresholdFrame(const cv::Mat& source, cv::Mat& output, uint32_t counter, double g,
                        double T) {
    const double t = multiThresholdCut(counter, g, T);
    return inGrayFrame(source, output, [t](const cv::Mat& gray, cv::Mat& out) {
        cv::threshold(gray, out, t, 255, cv::THRESH_BINARY);
    });
}

std::optional<ClassicKernel> classicKernelOf(BinariseFn fn) {
    if (fn == diffuseFloydSteinberg) return ClassicKernel::FloydSteinberg;
    if (fn == diffuseAtkinson) return ClassicKernel::Atkinson;
    if (fn == diffuseSierraLite) return ClassicKernel::SierraLite;
    return std::nullopt;
}

int binariseFrame(const cv::Mat& source, cv::Mat& output, uint32_t counter,
                  const OutputParams& params, HeldDiffusion* held) {
    // The window may rewrite these during a run; each is read once.
    const BinariseFn binarise = params.binarise;
    const double g = params.grayLevel, T = params.threshold;
    const bool invert = params.invert != 0;
    const bool mark = params.mark != 0;
    if (binarise == nullptr) return -1;
    const MarkStampingScope stamping(mark);
    const int result = held != nullptr ? (*held)(source, output, counter, g, T)
                                       : binarise(source, output, counter, g, T);
    if (result == 0 && invert) {
        invertImage(output);
        // The mark reads the same on inverted frames.
        if (mark) stampMark(output, 1, 1);
    }
    return result;
}

void invertImage(cv::Mat& image, cv::Mat* target) {
    if (image.empty()) return;
    if (target != nullptr && target->size() == image.size() && target->type() == image.type()) {
        cv::bitwise_not(image, *target);
    } else {
        cv::bitwise_not(image, image);
    }
}
