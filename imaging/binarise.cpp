#include "imaging/binarise.h"

#include <iterator>
#include <opencv2/imgproc.hpp>

#include "imaging/frame_mark.h"
#include "imaging/gray_frame.h"

// The steps the table lists, each defined beside the engine it runs on.
void diffuseFourDirection(const cv::Mat& gray, cv::Mat& output, const StepInput& in);
void diffuseStandard(const cv::Mat& gray, cv::Mat& output, const StepInput& in);
void orderedDither2(const cv::Mat& gray, cv::Mat& output, const StepInput& in);
void orderedDither4(const cv::Mat& gray, cv::Mat& output, const StepInput& in);
void orderedDither8(const cv::Mat& gray, cv::Mat& output, const StepInput& in);
void diffuseFloydSteinberg(const cv::Mat& gray, cv::Mat& output, const StepInput& in);
void diffuseAtkinson(const cv::Mat& gray, cv::Mat& output, const StepInput& in);
void diffuseSierraLite(const cv::Mat& gray, cv::Mat& output, const StepInput& in);

namespace {

void thresholdStep(const cv::Mat& gray, cv::Mat& output, const StepInput& in) {
    // On 8-bit images OpenCV cuts at floor(T): gray > 127.5 is gray > 127.
    cv::threshold(gray, output, in.threshold, 255, cv::THRESH_BINARY);
}

void multiThresholdStep(const cv::Mat& gray, cv::Mat& output, const StepInput& in) {
    const double t = multiThresholdCut(in.counter, in.grayLevel, in.threshold);
    cv::threshold(gray, output, t, 255, cv::THRESH_BINARY);
}

// A label as the window's translation tools find it (lupdate takes this for
// QT_TRANSLATE_NOOP: ui/CMakeLists.txt). The whole names are the looks
// dialog's, the short ones the main window's radio buttons'.
#define WINDOW_TEXT(context, text) text

// In BinariseAlgorithm's order: the index is the window's and stays, so a new
// algorithm goes at the end.
constexpr Algorithm kAlgorithms[] = {
    {"four-direction", WINDOW_TEXT("GlyphexLooks", "四向误差扩散"),
     WINDOW_TEXT("Glyphex", "四向误差扩散"), 10, 1600, false, diffuseFourDirection},
    {"standard", WINDOW_TEXT("GlyphexLooks", "标准误差扩散"),
     WINDOW_TEXT("Glyphex", "标准误差扩散"), 10, 1600, false, diffuseStandard},
    {"multi-threshold", WINDOW_TEXT("GlyphexLooks", "多阀值帧"), WINDOW_TEXT("Glyphex", "多阀值帧"),
     5, 200, false, multiThresholdStep},
    {"threshold", WINDOW_TEXT("GlyphexLooks", "阀值"), WINDOW_TEXT("Glyphex", "阀值"), 0, 0, false,
     thresholdStep},
    // The gray level does not apply to these: their patterns are their own.
    {"ordered-2x2", WINDOW_TEXT("GlyphexLooks", "有序抖动 2×2"), nullptr, 0, 0, false,
     orderedDither2},
    {"ordered-4x4", WINDOW_TEXT("GlyphexLooks", "有序抖动 4×4"), nullptr, 0, 0, false,
     orderedDither4},
    {"ordered-8x8", WINDOW_TEXT("GlyphexLooks", "有序抖动 8×8"), nullptr, 0, 0, false,
     orderedDither8},
    {"floyd-steinberg", WINDOW_TEXT("GlyphexLooks", "Floyd-Steinberg 误差扩散"), nullptr, 0, 0,
     true, diffuseFloydSteinberg},
    {"atkinson", WINDOW_TEXT("GlyphexLooks", "Atkinson 误差扩散"), nullptr, 0, 0, true,
     diffuseAtkinson},
    {"sierra-lite", WINDOW_TEXT("GlyphexLooks", "Sierra Lite 误差扩散"), nullptr, 0, 0, true,
     diffuseSierraLite},
};

}  // namespace

int algorithmCount() { return static_cast<int>(std::size(kAlgorithms)); }

const Algorithm& algorithmOf(BinariseAlgorithm algorithm) {
    const int i = static_cast<int>(algorithm);
    return kAlgorithms[i >= 0 && i < algorithmCount() ? i : 0];
}

std::optional<BinariseAlgorithm> algorithmNamed(std::string_view name) {
    for (int i = 0; i < algorithmCount(); ++i)
        if (name == kAlgorithms[i].name) return static_cast<BinariseAlgorithm>(i);
    return std::nullopt;
}

double multiThresholdCut(uint32_t counter, double g, double T) {
    const double gp = g >= 1.5 ? g : 1.5;  // at least two levels, a cycle of one frame
    const auto levels = static_cast<uint32_t>(gp + 0.5);
    const double m = 0.5 * (gp + 0.5);
    const uint32_t k = counter % (levels - 1);
    // Kept in exactly this order of double operations: it decides the truncation.
    return static_cast<double>(static_cast<int64_t>(k * ((255 - T) / m) + T / m));
}

int binariseWith(const Algorithm& algorithm, const cv::Mat& source, cv::Mat& output,
                 uint32_t counter, double g, double T, bool mark) {
    const StepInput in{counter, g, T, nullptr, 0};
    cv::Mat grayImage;
    return inGrayFrame(source, output, mark, grayImage,
                       [&](const cv::Mat& gray, cv::Mat& out) { algorithm.step(gray, out, in); });
}

int Binariser::frame(const cv::Mat& source, cv::Mat& output, uint32_t counter,
                     const OutputParams& params) {
    // The window may rewrite these during a run; each is read once.
    const Algorithm* algorithm = params.algorithm;
    const double g = params.grayLevel, T = params.threshold;
    const bool invert = params.invert;
    const bool mark = params.mark;
    const int band = params.holdBand;
    if (algorithm == nullptr) return -1;
    // A frame that does not hold leaves the kept one for the next that does
    // (holdsFrames, on the values read once here).
    const bool holding = algorithm->holds && band > 0;
    if (holding && (heldBy_ != algorithm || heldBand_ != band)) {
        heldBy_ = algorithm;
        heldBand_ = band;
        previous_.release();
    }
    // Decided here but acted on only once the source passes the contract.
    const bool fresh = counter == 0 || previous_.size() != source.size();
    const StepInput in{counter, g, T, holding && !fresh ? &previous_ : nullptr, band};
    const int result =
        inGrayFrame(source, output, mark, gray_,
                    [&](const cv::Mat& gray, cv::Mat& out) { algorithm->step(gray, out, in); });
    if (result == 0 && holding) output.copyTo(previous_);
    if (result == 0 && invert) {
        invertImage(output);
        // The mark reads the same on inverted frames.
        if (mark) stampMark(output, 1, 1);
    }
    return result;
}

int binariseFrame(const cv::Mat& source, cv::Mat& output, uint32_t counter,
                  const OutputParams& params) {
    Binariser alone;
    return alone.frame(source, output, counter, params);
}

void invertImage(cv::Mat& image, cv::Mat* target) {
    if (image.empty()) return;
    if (target != nullptr && target->size() == image.size() && target->type() == image.type()) {
        cv::bitwise_not(image, *target);
    } else {
        cv::bitwise_not(image, image);
    }
}
