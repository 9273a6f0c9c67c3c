#pragma once
// The binarisation algorithms, their table, and the dispatcher the
// pipeline uses. Every algorithm writes only 0 (dark) and 255 (light).
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>

#include "imaging/classic_diffusion.h"

#include "types/binarise_algorithm.h"
#include "types/binarise_fn.h"
#include "types/output_params.h"

struct BinariseInfo {
    const char* name;  // the command line's name for it
    BinariseFn fn;
    int grayScale;        // gray slider scale s (0: the slider does not apply)
    int grayPosOnSelect;  // gray slider position set on selection (0: unchanged)
};

// The table, indexed by BinariseAlgorithm; an index outside 0..kAlgorithmCount - 1
// gives the four-direction diffusion, the window's default.
const BinariseInfo& binariseInfo(BinariseAlgorithm algorithm);
inline BinariseFn binariseFnOf(BinariseAlgorithm algorithm) { return binariseInfo(algorithm).fn; }

int thresholdFrame(const cv::Mat& source, cv::Mat& output, uint32_t counter, double grayLevel,
                   double threshold);
int multiThresholdFrame(const cv::Mat& source, cv::Mat& output, uint32_t counter, double grayLevel,
                        double threshold);

// The cut multiThresholdFrame uses for this counter: pixels above it are light.
// g below 1.5 counts as 1.5; the cut is trunc(k * ((255 - T) / m) + T / m) with
// m = (g + 0.5) / 2 and k = counter mod (trunc(g + 0.5) - 1).
double multiThresholdCut(uint32_t counter, double grayLevel, double threshold);

class HeldDiffusion;

// The kernel of fn when it is one of the three classic diffusions.
std::optional<ClassicKernel> classicKernelOf(BinariseFn fn);

// Runs params.binarise (or held, when given, in its place), then, when
// params.invert is set, inverts the output in place and stamps the mark again (no
// mark at all when params.mark is 0), so the frame is ready to pack. Returns the
// algorithm's result (the output is not inverted unless it is 0), or -1 without
// touching the output when no algorithm is set.
int binariseFrame(const cv::Mat& source, cv::Mat& output, uint32_t counter,
                  const OutputParams& params, HeldDiffusion* held = nullptr);

// Every byte v of the first W x channels bytes of every row becomes 255 - v; into
// target when it has the image's geometry, else in place.
void invertImage(cv::Mat& image, cv::Mat* target = nullptr);
