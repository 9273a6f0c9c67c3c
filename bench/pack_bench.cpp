// Packing speed of one frame in each scan mode, at a panel size and at 1080p.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include "encode/frame_packer.h"

static void BM_PackFrame(benchmark::State& state) {
    const int W = static_cast<int>(state.range(0)), H = static_cast<int>(state.range(1));
    cv::Mat frame(H, W, CV_8UC1);
    cv::randu(frame, 0, 2);
    frame *= 255;
    OutputParams params;
    params.outWidth = W;
    params.outHeight = H;
    params.scanMode = static_cast<ScanMode>(state.range(2));
    params.bitOrder = MsbFirst;
    for (auto _ : state) {
        auto bytes = packFrame(frame, params);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(BM_PackFrame)
    ->ArgNames({"W", "H", "mode"})
    ->ArgsProduct({{128}, {64}, {0, 1, 2, 3}})
    ->ArgsProduct({{1920}, {1080}, {0, 1, 2, 3}});
