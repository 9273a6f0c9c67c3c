// What --compress costs a frame, early in a stream and late in a long one:
// the demo clip at 128x64 (thresholded and diffused, in pages as an SSD1306
// takes it) for 1,800 frames, and 250 frames of noise at 1920x272 (65,280 bytes a frame),
// the worst case for the search for copies. The encoder's bytes are taken
// as a writer takes them, a frame at a time. Prints milliseconds a frame over
// the first and the last stretch of each stream, the total, and the bytes.
//
//   stream_encode
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "encode/frame_packer.h"
#include "encode/frame_stream.h"
#include "imaging/binarise.h"
#include "resources/demo_clip.h"

namespace {

using Clock = std::chrono::steady_clock;
using Frames = std::vector<std::vector<uint8_t>>;

Frames demoFrames(int count, BinariseAlgorithm algorithm) {
    OutputParams params;
    params.outWidth = 128;
    params.outHeight = 64;
    params.scanMode = MHBV;
    const Algorithm& a = algorithmOf(algorithm);
    Frames frames;
    for (int i = 0; i < count; ++i) {
        cv::Mat cut;
        binariseWith(a, demoFrame(i, {128, 64}, 25), cut, uint32_t(i), 4, 128);
        frames.push_back(*packFrame(cut, params));
    }
    return frames;
}

Frames noiseFrames(int count, size_t bytes) {
    std::mt19937 rng(7);
    Frames frames(static_cast<size_t>(count), std::vector<uint8_t>(bytes));
    for (auto& f : frames)
        for (auto& b : f) b = static_cast<uint8_t>(rng());
    return frames;
}

void measure(const char* what, const StreamHead& head, const Frames& frames, size_t stretch) {
    StreamEncoder encoder(head, 0);
    std::vector<uint8_t> out;
    std::vector<double> ms;
    const auto start = Clock::now();
    for (const auto& f : frames) {
        const auto t0 = Clock::now();
        encoder.add(f.data());
        encoder.drain(out);
        out.clear();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    encoder.finish(out);
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    const auto mean = [&](size_t from) {
        double sum = 0;
        for (size_t i = from; i < from + stretch; ++i) sum += ms[i];
        return sum / double(stretch);
    };
    std::printf("| %s | %zu | %.2f | %.2f | %.1f | %llu |\n", what, frames.size(), mean(0),
                mean(frames.size() - stretch), total,
                static_cast<unsigned long long>(encoder.size()));
}

}  // namespace

int main() {
    std::printf("| stream | frames | ms a frame, first stretch | ms a frame, last stretch | "
                "total s | stream bytes |\n|---|---:|---:|---:|---:|---:|\n");
    StreamHead demo;
    demo.width = 128;
    demo.height = 64;
    demo.frameBytes = 1024;
    demo.frameMs = 40;
    demo.rule = {MHBV, LURD, LsbFirst, Forward};
    measure("demo 128x64, threshold (stretches of 300)", demo,
            demoFrames(1800, BinariseAlgorithm::Threshold), 300);
    measure("demo 128x64, four-direction diffusion (stretches of 300)", demo,
            demoFrames(1800, BinariseAlgorithm::FourDirectionDiffusion), 300);
    StreamHead wide;
    wide.width = 1920;
    wide.height = 272;
    wide.frameBytes = 65280;
    wide.frameMs = 40;
    wide.rule = {MHBH, LURD, MsbFirst, Forward};
    measure("noise 1920x272 (stretches of 50)", wide, noiseFrames(250, 65280), 50);
}
