#pragma once
// The binarisation algorithms, their table, and how a frame goes through one:
// alone, or as one frame of a run, whose state a Binariser keeps. Every
// algorithm writes only 0 (dark) and 255 (light).
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <string_view>

#include "imaging/algorithm_table.h"
#include "types/algorithm.h"
#include "types/binarise_algorithm.h"
#include "types/output_params.h"


// The cut the multi-threshold algorithm uses for this counter: pixels above
// it are light. g below 1.5 counts as 1.5; the cut is trunc(k * ((255 - T) / m) + T / m)
// with m = (g + 0.5) / 2 and k = counter mod (trunc(g + 0.5) - 1).
double multiThresholdCut(uint32_t counter, double grayLevel, double threshold);

// The algorithm alone on source (8-bit BGR, W x H, not modified): gray, the
// mark on the gray when mark is set, its step without a previous frame, the
// mark on the output. output is (re)created as W x H 8-bit gray. Returns 0;
// -1 with output untouched for a source that is empty or not 8-bit with 3
// channels.
int binariseWith(const Algorithm& algorithm, const cv::Mat& source, cv::Mat& output,
                 uint32_t counter, double grayLevel, double threshold, bool mark = true);

// Whether a frame of these params reads the frame before it: an algorithm
// that holds, with a band above 0. Only such frames must be made in order.
inline bool holdsFrames(const OutputParams& params) {
    return params.algorithm != nullptr && params.algorithm->holds && params.holdBand > 0;
}

// One run's binarisation: what an algorithm keeps from frame to frame (the
// last output, for one that holds), kept for the one thread that binarises
// the run's frames in order. A frame of an algorithm that does not hold (or
// of a band of 0) neither reads nor changes what is kept: such frames may be
// made by Binarisers of their own, on other threads, in any order.
class Binariser {
public:
    // Runs params.algorithm as binariseWith does, held against the last frame
    // when the algorithm holds and params.holdBand > 0 (not on a frame with
    // counter 0, the first of a run, nor after a change of size, algorithm or
    // band); then, when params.invert is set, inverts the output and stamps
    // the mark again (no mark at all when params.mark is 0), so the frame is
    // ready to pack. Returns the step's result (the output is not inverted
    // unless it is 0), or -1 without touching the output when no algorithm is
    // set.
    int frame(const cv::Mat& source, cv::Mat& output, uint32_t counter, const OutputParams& params);

    // Forgets the kept frame: the next one is binarised without it.
    void reset() { previous_.release(); }

private:
    const Algorithm* heldBy_ = nullptr;  // what the kept frame was made by
    int heldBand_ = 0;
    cv::Mat previous_;  // the last held output, before anyone inverts it
    cv::Mat gray_;      // the gray image, made again in the same buffer each frame
};

// One frame with nothing kept: Binariser::frame on a run of its own.
int binariseFrame(const cv::Mat& source, cv::Mat& output, uint32_t counter,
                  const OutputParams& params);

// Every byte v of the first W x channels bytes of every row becomes 255 - v; into
// target when it has the image's geometry, else in place.
void invertImage(cv::Mat& image, cv::Mat* target = nullptr);
