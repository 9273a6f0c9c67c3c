// Binarisation speed of the four algorithms at a panel size and at 1080p, and
// the diffusion step alone in its fast and direct forms. time_per_px is the
// CPU time of one call divided by the frame's pixels.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include "imaging/binarise.h"
#include "imaging/diffusion_kernel.h"

namespace {

cv::Mat randomFrame(int width, int height, int type) {
    cv::Mat frame(height, width, type);
    cv::RNG(7).fill(frame, cv::RNG::UNIFORM, 0, 256);
    return frame;
}

void reportPerPixel(benchmark::State& state, int width, int height) {
    const double pixels = static_cast<double>(width) * height;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pixels));
    // Printed as a time with its unit, e.g. "time_per_px=3.2ns".
    state.counters["time_per_px"] = benchmark::Counter(
        pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Binarise(benchmark::State& state) {
    const auto algorithm = static_cast<BinariseAlgorithm>(state.range(0));
    const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    const BinariseFn fn = binariseFnOf(algorithm);
    const double g = algorithm == BinariseAlgorithm::MultiThreshold ? 4 : 16;
    const cv::Mat source = randomFrame(width, height, CV_8UC3);
    cv::Mat output(height, width, CV_8UC1);
    uint32_t counter = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fn(source, output, counter++, g, 128));
        benchmark::ClobberMemory();
    }
    state.SetLabel(binariseInfo(algorithm).name);
    reportPerPixel(state, width, height);
}
BENCHMARK(BM_Binarise)
    ->ArgNames({"algorithm", "W", "H"})
    ->ArgsProduct({{0, 1, 2, 3}, {128}, {64}})
    ->ArgsProduct({{0, 1, 2, 3}, {1920}, {1080}})
    ->Unit(benchmark::kMicrosecond);

template <void (*Diffuse)(const cv::Mat&, cv::Mat&, ScanOrder, double, double)>
void BM_DiffusionStep(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const cv::Mat gray = randomFrame(width, height, CV_8UC1);
    cv::Mat output(height, width, CV_8UC1);
    for (auto _ : state) {
        Diffuse(gray, output, kStandardOrder, 16, 128);
        benchmark::ClobberMemory();
    }
    reportPerPixel(state, width, height);
}
BENCHMARK(BM_DiffusionStep<diffuseGray>)
    ->Name("BM_DiffusionStep/fast")
    ->ArgNames({"W", "H"})
    ->Args({128, 64})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiffusionStep<diffuseGrayDirect>)
    ->Name("BM_DiffusionStep/direct")
    ->ArgNames({"W", "H"})
    ->Args({128, 64})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
