// Binarisation speed of the four algorithms and of the ordered and classic
// dithers at a panel size and at 1080p, and the dithering step alone (gray in,
// 0/255 out) of each diffusion and ordered dither, plain and held against a
// previous frame; and how many pixels flip between the frames of a noisy still
// scene with each dither, plain and held. time_per_px is the CPU time of one
// call divided by the frame's pixels.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "imaging/binarise.h"
#include "imaging/classic_diffusion.h"
#include "imaging/diffusion_kernel.h"
#include "imaging/ordered_dither.h"

namespace {

// The generator is seeded afresh on each call, so a given size and type gives the same pixels in
// each run and timings stay comparable. The upper bound 256 is exclusive: values lie in 0..255.
cv::Mat randomFrame(int width, int height, int type) {
    // cv::Mat takes rows before columns, hence height first.
    cv::Mat frame(height, width, type);
    cv::RNG(7).fill(frame, cv::RNG::UNIFORM, 0, 256);
    return frame;
}

// Call this after the timing loop, when the iteration count is final. The counter multiplies the
// pixels by the iterations, divides by the time and then inverts: at 128x64, 8192 pixels done in
// 8.192 us print as 1 ns.
void reportPerPixel(benchmark::State& state, int width, int height) {
    // Widened before multiplying, so a large frame cannot overflow int.
    const double pixels = static_cast<double>(width) * height;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pixels));
    // Printed as a time with its unit, e.g. "time_per_px=3.2ns".
    state.counters["time_per_px"] = benchmark::Counter(
        pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Times the whole call from a BGR frame to the binarised output. The first argument is cast
// straight to BinariseAlgorithm, so the numbers registered below must be valid values of that
// enum.
void BM_Binarise(benchmark::State& state) {
    const auto algorithm = static_cast<BinariseAlgorithm>(state.range(0));
    const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    const Algorithm& a = algorithmOf(algorithm);
    const double g = algorithm == BinariseAlgorithm::MultiThreshold ? 4 : 16;
    const cv::Mat source = randomFrame(width, height, CV_8UC3);
    cv::Mat output(height, width, CV_8UC1);
    uint32_t counter = 0;
    for (auto _ : state) {
        // The counter goes up by one per call, as over the frames of a clip. DoNotOptimize keeps
        // the result alive, and ClobberMemory makes the compiler treat the written pixels as read.
        benchmark::DoNotOptimize(binariseWith(a, source, output, counter++, g, 128));
        benchmark::ClobberMemory();
    }
    state.SetLabel(a.name);
    reportPerPixel(state, width, height);
}
// Two products rather than one: a single product over both widths and both heights would also time
// 128x1080 and 1920x64. Four algorithms at two sizes make eight runs.
BENCHMARK(BM_Binarise)
    ->ArgNames({"algorithm", "W", "H"})
    ->ArgsProduct({{0, 1, 2, 3}, {128}, {64}})
    ->ArgsProduct({{0, 1, 2, 3}, {1920}, {1080}})
    ->Unit(benchmark::kMicrosecond);

// The step is a template argument, so each one gets its own instantiation and must have exactly
// this signature. The input is already gray, which keeps colour conversion out of the time.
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
// Registered with the same sizes as the direct variant, and both get the same gray frame, so the
// two times can be compared line by line.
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

// The dithers outside the algorithm table, indexed by the benchmark's first
// argument.
struct Dither {
    const char* label;
    BinariseAlgorithm algorithm;
};
// The position in this table is the benchmark argument, and BM_Dither does not check it. A new
// entry is timed only once the index lists in the registration name it too.
constexpr Dither kDithers[] = {
    {"Bayer 2x2", BinariseAlgorithm::Ordered2x2},
    {"Bayer 4x4", BinariseAlgorithm::Ordered4x4},
    {"Bayer 8x8", BinariseAlgorithm::Ordered8x8},
    {"Floyd-Steinberg", BinariseAlgorithm::FloydSteinberg},
    {"Atkinson", BinariseAlgorithm::Atkinson},
    {"Sierra Lite", BinariseAlgorithm::SierraLite},
};

void BM_Dither(benchmark::State& state) {
    const Dither& dither = kDithers[state.range(0)];
    const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    const cv::Mat source = randomFrame(width, height, CV_8UC3);
    cv::Mat output(height, width, CV_8UC1);
    uint32_t counter = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            binariseWith(algorithmOf(dither.algorithm), source, output, counter++, 16, 128));
        benchmark::ClobberMemory();
    }
    state.SetLabel(dither.label);
    reportPerPixel(state, width, height);
}
BENCHMARK(BM_Dither)
    ->ArgNames({"dither", "W", "H"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {128}, {64}})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1920}, {1080}})
    ->Unit(benchmark::kMicrosecond);

// The step alone: 0..2 the classic kernels, 3..5 Bayer 2x2, 4x4, 8x8.
void BM_DitherStep(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    const cv::Mat gray = randomFrame(width, height, CV_8UC1);
    cv::Mat output(height, width, CV_8UC1);
    // The order here must match the first three labels below, since one index picks both.
    const ClassicKernel kernels[] = {ClassicKernel::FloydSteinberg, ClassicKernel::Atkinson,
                                     ClassicKernel::SierraLite};
    for (auto _ : state) {
        // For the ordered dithers the index gives the matrix side: 3, 4 and 5 become 2 << 0, 2 <<
        // 1 and 2 << 2, that is 2, 4 and 8.
        if (which < 3)
            diffuseClassicGray(gray, output, kernels[which], 128);
        else
            orderedDitherGray(gray, output, 2 << (which - 3), 128);
        benchmark::ClobberMemory();
    }
    const char* labels[] = {"Floyd-Steinberg", "Atkinson",  "Sierra Lite",
                            "Bayer 2x2",       "Bayer 4x4", "Bayer 8x8"};
    state.SetLabel(labels[which]);
    reportPerPixel(state, width, height);
}
BENCHMARK(BM_DitherStep)
    ->ArgNames({"step", "W", "H"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {128}, {64}})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1920}, {1080}})
    ->Unit(benchmark::kMicrosecond);

// The held step against the previous output of another random frame, so about
// half the cells near the cut keep a colour the cut would not give.
void BM_HeldDitherStep(benchmark::State& state) {
    // Cast directly to the enum, unlike in BM_DitherStep, so the labels below have to follow the
    // enum's own numbering.
    const auto kernel = static_cast<ClassicKernel>(state.range(0));
    const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    const cv::Mat gray = randomFrame(width, height, CV_8UC1);
    cv::Mat previous(height, width, CV_8UC1), output(height, width, CV_8UC1);
    diffuseClassicGray(randomFrame(width, height, CV_8UC1), previous, kernel, 128);
    // The output is not fed back as the previous frame, so each iteration starts from the same
    // pair of images.
    for (auto _ : state) {
        diffuseClassicGrayHeld(gray, previous, output, kernel, 128, 32);
        benchmark::ClobberMemory();
    }
    const char* labels[] = {"Floyd-Steinberg held 32", "Atkinson held 32", "Sierra Lite held 32"};
    state.SetLabel(labels[state.range(0)]);
    reportPerPixel(state, width, height);
}
BENCHMARK(BM_HeldDitherStep)
    ->ArgNames({"kernel", "W", "H"})
    ->ArgsProduct({{0, 1, 2}, {128}, {64}})
    ->ArgsProduct({{0, 1, 2}, {1920}, {1080}})
    ->Unit(benchmark::kMicrosecond);

// A still camera: smooth gradients and a disc, the same in every frame but for
// sensor noise of sigma 1.5 gray levels.
std::vector<cv::Mat> noisyStillScene(int width, int height, int frames) {
    // Width and height must be at least 2, for the gradients divide by each less one.
    cv::Mat scene(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Spans the full range whatever the width: at 320, x = 0 gives 0, x = 160 gives 127
            // and x = 319 gives 255.
            const int v = x * 255 / (width - 1);
            scene.at<cv::Vec3b>(y, x) =
                cv::Vec3b(static_cast<uint8_t>(v), static_cast<uint8_t>(y * 255 / (height - 1)),
                          static_cast<uint8_t>((v + y) % 256));
        }
    cv::circle(scene, {width / 3, height / 2}, height / 3, cv::Scalar(90, 160, 200), -1,
               cv::LINE_AA);
    cv::GaussianBlur(scene, scene, {0, 0}, 1.5);
    // One generator runs through all the frames, so the noise differs from frame to frame, while
    // the fixed seed repeats the same sequence for each dither compared.
    cv::RNG rng(5);
    std::vector<cv::Mat> out;
    for (int f = 0; f < frames; ++f) {
        cv::Mat noise(scene.size(), CV_16SC3), frame;
        rng.fill(noise, cv::RNG::NORMAL, 0, 1.5);
        // Signed 16-bit leaves room for sums outside 0..255. The conversion back saturates, so 254
        // + 3 becomes 255 instead of wrapping to 1.
        scene.convertTo(frame, CV_16SC3);
        frame += noise;
        frame.convertTo(frame, CV_8UC3);
        // Copying a cv::Mat shares its pixels; frame is declared inside the loop, so no later pass
        // writes to a stored one.
        out.push_back(frame);
    }
    return out;
}

// flipped: the share of pixels that change from one frame to the next. Here
// time_per_px also covers counting the flips.
void BM_StillSceneFlicker(benchmark::State& state) {
    // One iteration binarises the whole 16-frame clip in order, comparing each output with the one
    // before. The clip is made before the loop, so its cost is not timed.
    struct Entry {
        const char* label;
        BinariseAlgorithm algorithm;
        int band;  // 0: plain
    };
    const Entry entries[] = {
        {"Bayer 4x4", BinariseAlgorithm::Ordered4x4, 0},
        {"Floyd-Steinberg", BinariseAlgorithm::FloydSteinberg, 0},
        {"Floyd-Steinberg held 16", BinariseAlgorithm::FloydSteinberg, 16},
        {"Floyd-Steinberg held 32", BinariseAlgorithm::FloydSteinberg, 32},
        {"Atkinson", BinariseAlgorithm::Atkinson, 0},
        {"Atkinson held 16", BinariseAlgorithm::Atkinson, 16},
        {"Sierra Lite", BinariseAlgorithm::SierraLite, 0},
        {"Sierra Lite held 32", BinariseAlgorithm::SierraLite, 32},
        {"four-direction diffusion", BinariseAlgorithm::FourDirectionDiffusion, 0},
    };
    const Entry& entry = entries[state.range(0)];
    const int width = 320, height = 240;
    const std::vector<cv::Mat> frames = noisyStillScene(width, height, 16);
    OutputParams params;
    params.algorithm = &algorithmOf(entry.algorithm);
    params.grayLevel = 16;
    params.threshold = 128;
    params.holdBand = entry.band;
    // Lives across frames and iterations, because a held dither depends on the frame before.
    Binariser binariser;
    const auto fn = [&](const cv::Mat& s, cv::Mat& o, uint32_t c) {
        return binariser.frame(s, o, c, params);
    };
    double flipped = 0;
    cv::Mat output, last;
    for (auto _ : state) {
        // Reset on each pass, so the reported share belongs to one pass, the last, and does not
        // grow with the iteration count.
        int flips = 0;
        for (size_t f = 0; f < frames.size(); ++f) {
            fn(frames[f], output, static_cast<uint32_t>(f));
            // The first frame is skipped: last is empty on the first pass and holds the end of the
            // previous pass on later ones.
            if (f > 0) flips += cv::countNonZero(output != last);
            // A deep copy. Plain assignment would share the buffer, and the next frame could then
            // be compared with itself.
            output.copyTo(last);
        }
        // Sixteen frames have 15 transitions, so the divisor is 15 * 320 * 240 = 1152000, and
        // 11520 flips give 0.01. The 1.0 keeps the arithmetic in double.
        flipped = static_cast<double>(flips) / ((frames.size() - 1.0) * width * height);
    }
    state.SetLabel(entry.label);
    state.counters["flipped"] = flipped;
    // An iteration covers all the frames, so they are counted as one tall image of 320 x 3840.
    reportPerPixel(state, width, height * static_cast<int>(frames.size()));
}
// DenseRange includes both ends, giving the nine entries 0..8. Keep the upper bound in step with
// the table, which is indexed unchecked.
BENCHMARK(BM_StillSceneFlicker)->ArgName("dither")->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

}  // namespace
