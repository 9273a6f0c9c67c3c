#pragma once
// Flicker damping for the classic diffusions over the frames of a run: each
// frame is diffused with diffuseClassicGrayHeld against the output of the
// frame before, so cells near the cut keep their colour while a still scene's
// noise moves their values a little.
#include <cstdint>
#include <opencv2/core.hpp>

#include "imaging/classic_diffusion.h"

class HeldDiffusion {
public:
    HeldDiffusion(ClassicKernel kernel, int band) : kernel_(kernel), band_(band) {}

    // The BinariseFn contract, g ignored. A frame with counter 0 (the first of
    // a run) or of another size than the last is diffused without a previous
    // frame. A source outside the contract leaves output and the kept frame
    // as they are.
    int operator()(const cv::Mat& source, cv::Mat& output, uint32_t counter, double g, double T);

    ClassicKernel kernel() const { return kernel_; }
    int band() const { return band_; }

    // Forgets the kept frame: the next one is diffused without it.
    void reset() { previous_.release(); }

private:
    ClassicKernel kernel_;
    int band_;
    cv::Mat previous_;  // the last output, before anyone inverts it
};
