#pragma once
// The four binarisation algorithms, their table, and the dispatcher the
// pipeline uses. Every algorithm writes only 0 (dark) and 255 (light).
#include <cstdint>
#include <opencv2/core.hpp>

#include "core/output_params.h"
#include "imaging/binarise_fn.h"

// Index of the algorithm radio buttons, in their order.
enum class BinariseAlgorithm : int {
    FourDirectionDiffusion = 0,
    StandardDiffusion = 1,
    MultiThreshold = 2,
    Threshold = 3,
};

struct BinariseInfo {
    const char* label;  // radio button text
    BinariseFn fn;
    int grayScale;        // gray slider scale s (0: the slider does not apply)
    int grayPosOnSelect;  // gray slider position set on selection (0: unchanged)
};

// The table, indexed by BinariseAlgorithm; an index outside 0..3 gives the
// four-direction diffusion, the window's default.
const BinariseInfo& binariseInfo(BinariseAlgorithm algorithm);
inline BinariseFn binariseFnOf(BinariseAlgorithm algorithm) { return binariseInfo(algorithm).fn; }

int thresholdFrame(const cv::Mat& source, cv::Mat& output, uint32_t counter, double g, double T);
int multiThresholdFrame(const cv::Mat& source, cv::Mat& output, uint32_t counter, double g,
                        double T);

// The cut multiThresholdFrame uses for this counter: pixels above it are light.
// g below 1.5 counts as 1.5; the cut is trunc(k * ((255 - T) / m) + T / m) with
// m = (g + 0.5) / 2 and k = counter mod (trunc(g + 0.5) - 1).
double multiThresholdCut(uint32_t counter, double g, double T);

// Runs params.binarise, then inverts the output in place when params.invert is
// set. Returns the algorithm's result (the output is not inverted unless it is
// 0), or -1 without touching the output when no algorithm is set.
int binariseFrame(const cv::Mat& source, cv::Mat& output, uint32_t counter,
                  const OutputParams& params);

// Every byte v of the first W x channels bytes of every row becomes 255 - v; into
// target when it has the image's geometry, else in place.
void invertImage(cv::Mat& image, cv::Mat* target = nullptr);
