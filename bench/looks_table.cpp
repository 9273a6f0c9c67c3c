// How each binarisation looks on a panel over time, measured rather than
// judged: on a still-camera clip (one picture with fresh sensor-like noise in
// every frame) and a moving one (the demo clip), each converted at a panel
// size the way a run converts it (scaled, then binarised frame by frame in
// order), this prints per algorithm
//   flip   the fraction of pixels that change between consecutive frames,
//   error  the mean absolute difference, in gray levels, between the
//          binarised frame and the gray frame, both after a 5 x 5 Gaussian blur
//          (sigma 1), a simple stand-in for the eye at a distance,
//   ns/px  the time of one 1920 x 1080 frame (BGR in, 0/255 out) per pixel,
//          the fastest of 30 frames in a row (on a shared machine the
//          fastest is the one least disturbed).
// Usage: looks_table [WIDTHxHEIGHT] (default 128x64). Prints a Markdown table.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "imaging/binarise.h"
#include "imaging/frame_geometry.h"
#include "resources/demo_clip.h"

namespace {

constexpr int kFrames = 40;
constexpr double kFps = 25;
constexpr double kNoiseSigma = 3.0;  // gray levels, like a decent camera's noise
const cv::Size kSourceSize(640, 360);

struct Row {
    std::string label;
    BinariseAlgorithm algorithm;
    int holdBand;  // 0: plain
};

double levelFor(BinariseAlgorithm a) {
    const Algorithm& info = algorithmOf(a);
    return info.grayScale != 0 ? info.grayPosOnSelect / double(info.grayScale) / 10 : 16;
}

std::vector<cv::Mat> stillClip() {
    const cv::Mat picture = demoFrame(0, kSourceSize, kFps);
    std::vector<cv::Mat> frames;
    cv::RNG rng(1);
    for (int i = 0; i < kFrames; ++i) {
        cv::Mat noise(picture.size(), CV_16SC3);
        rng.fill(noise, cv::RNG::NORMAL, 0, kNoiseSigma);
        cv::Mat frame;
        cv::add(picture, noise, frame, cv::noArray(), CV_8UC3);
        frames.push_back(frame);
    }
    return frames;
}

std::vector<cv::Mat> movingClip() {
    std::vector<cv::Mat> frames;
    for (int i = 0; i < kFrames; ++i) frames.push_back(demoFrame(i, kSourceSize, kFps));
    return frames;
}

// Binarises frame after frame as a run does, with its own held state.
struct RowRun {
    RowRun(const Row& row) {
        params.algorithm = &algorithmOf(row.algorithm);
        params.grayLevel = levelFor(row.algorithm);
        params.threshold = 128;
        params.holdBand = row.holdBand;
    }
    void operator()(const cv::Mat& bgr, cv::Mat& out, uint32_t counter) {
        binariser.frame(bgr, out, counter, params);
    }
    OutputParams params;
    Binariser binariser;
};

struct Quality {
    double flip = 0, error = 0;
};

Quality measure(const Row& row, const std::vector<cv::Mat>& clip, cv::Size panel) {
    RowRun binarise(row);
    cv::Mat work(panel, CV_8UC3), out, previous, gray, blurredOut, blurredGray;
    double flips = 0, error = 0;
    for (int i = 0; i < static_cast<int>(clip.size()); ++i) {
        cropAndScale(clip[i], work, nullptr);
        binarise(work, out, static_cast<uint32_t>(i));
        if (i > 0) flips += cv::countNonZero(out != previous) / double(out.total());
        out.copyTo(previous);
        cv::cvtColor(work, gray, cv::COLOR_BGR2GRAY);
        cv::GaussianBlur(out, blurredOut, {5, 5}, 1.0);
        cv::GaussianBlur(gray, blurredGray, {5, 5}, 1.0);
        cv::Mat diff;
        cv::absdiff(blurredOut, blurredGray, diff);
        error += cv::mean(diff)[0];
    }
    return {flips / (clip.size() - 1), error / clip.size()};
}

double nsPerPixel(const Row& row) {
    RowRun binarise(row);
    const cv::Mat frame = demoFrame(3, {1920, 1080}, kFps);
    cv::Mat out;
    std::vector<double> times;
    for (uint32_t i = 0; i < 33; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        binarise(frame, out, i);
        const auto t1 = std::chrono::steady_clock::now();
        if (i >= 3) times.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    return *std::min_element(times.begin(), times.end()) / frame.total();
}

}  // namespace

int main(int argc, char** argv) {
    cv::Size panel(128, 64);
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &panel.width, &panel.height) != 2) {
        std::fprintf(stderr, "usage: looks_table [WIDTHxHEIGHT]\n");
        return 2;
    }
    cv::setNumThreads(1);
    std::vector<Row> rows;
    for (int i = 0; i < algorithmCount(); ++i) {
        const auto a = static_cast<BinariseAlgorithm>(i);
        rows.push_back({algorithmOf(a).name, a, 0});
    }
    for (const auto& [a, band] :
         {std::pair{BinariseAlgorithm::FloydSteinberg, 16},
          std::pair{BinariseAlgorithm::FloydSteinberg, 32},
          std::pair{BinariseAlgorithm::Atkinson, 16}, std::pair{BinariseAlgorithm::SierraLite, 16}})
        rows.push_back(
            {std::string(algorithmOf(a).name) + " --hold " + std::to_string(band), a, band});

    const std::vector<cv::Mat> still = stillClip(), moving = movingClip();
    std::printf("%d frames of %dx%d scaled to %dx%d; still: noise sigma %.0f; T = 128\n\n", kFrames,
                kSourceSize.width, kSourceSize.height, panel.width, panel.height, kNoiseSigma);
    std::printf(
        "| algorithm | still: flip | still: error | moving: flip | moving: error | ns/px (1080p) "
        "|\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    for (const Row& row : rows) {
        const Quality s = measure(row, still, panel), m = measure(row, moving, panel);
        std::printf("| %s | %.2f %% | %.1f | %.2f %% | %.1f | %.2f |\n", row.label.c_str(),
                    100 * s.flip, s.error, 100 * m.flip, m.error, nsPerPixel(row));
        std::fflush(stdout);
    }
    return 0;
}
