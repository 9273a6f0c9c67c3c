#pragma once
// A whole conversion run, as the window starts one, over a source of numbered
// frames (numberedFrame, writeNumberedGif), with every output frame traced
// back to the input frame it shows.
#include <string>
#include <vector>

#include "types/source_decoder.h"

namespace fixture {

struct TracedRun {
    std::string source;
    std::string output;      // a .bin file
    double sourceRate = 0;   // as probed
    double outputRate = 30;  // frames per second written
    SourceDecoder decoder = SourceDecoder::Direct;
    // The range in source frames at sourceRate, as the window settles a time
    // range; endFrame 0: to the source's end.
    uint32_t startFrame = 0;
    uint32_t endFrame = 0;
};

// The input number behind each frame the run wrote; empty when it failed.
std::vector<int> traceRun(const TracedRun& run);

}  // namespace fixture
