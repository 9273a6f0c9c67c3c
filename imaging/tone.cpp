/*
 * Remaps a picture's gray levels through a 256-entry table, so the floating-point work is done
 * once per image and each pixel costs one lookup. placeAndTone lays the frame into work and hands
 * the picture's rectangle to applyTone, which measures levels if asked, builds the table and
 * writes gray over the BGR pixels. The functions share no state.
 */
#include "imaging/tone.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "imaging/frame_geometry.h"

bool isIdentityTone(const OutputParams& tone) {
    return tone.brightness == 0.0 && tone.contrast == 1.0 && tone.gamma == 1.0 && !tone.autoLevels;
}

std::array<uint8_t, 256> toneTable(const OutputParams& tone, int low, int high) {
    const double gamma = tone.gamma > 0 && std::isfinite(tone.gamma) ? tone.gamma : 1.0;
    const bool stretch = high > low;
    std::array<uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        double x = stretch ? double(v - low) / (high - low) : v / 255.0;
        // Held to 0..1 before the power, since a negative base with a fractional exponent gives
        // NaN. With low 50 and high 200, v = 20 gives -0.2, held to 0.
        x = std::clamp(x, 0.0, 1.0);
        if (gamma != 1.0) x = std::pow(x, 1.0 / gamma);
        const double y = (x * 255 - 127.5) * tone.contrast + 127.5 + tone.brightness;
        // NaN (an infinite contrast at mid-gray) lands on 0 with the ends.
        table[v] = static_cast<uint8_t>(y >= 0 ? std::min(std::lround(y), 255L) : 0L);
    }
    return table;
}

void percentileLevels(const cv::Mat& gray, int& low, int& high) {
    low = 0;
    high = 255;
    if (gray.empty() || gray.type() != CV_8UC1) return;
    std::array<uint64_t, 256> count{};
    for (int y = 0; y < gray.rows; ++y) {
        const uint8_t* p = gray.ptr<uint8_t>(y);
        for (int x = 0; x < gray.cols; ++x) ++count[p[x]];
    }
    const uint64_t total = static_cast<uint64_t>(gray.rows) * gray.cols;
    uint64_t below = 0;
    bool lowFound = false;
    for (int v = 0; v < 256; ++v) {
        below += count[v];
        // Compared as whole numbers: below / total > 1 %, below / total >= 99 %.
        if (!lowFound && below * 100 > total) {
            low = v;
            lowFound = true;
        }
        // Low is set by now, as 99 % of the pixels also exceeds 1 %, so low <= high. Of 200
        // pixels, low needs 3 and high 198.
        if (below * 100 >= total * 99) {
            high = v;
            return;
        }
    }
}

void applyTone(cv::Mat& bgr, const OutputParams& tone) {
    if (isIdentityTone(tone) || bgr.empty() || bgr.type() != CV_8UC3) return;
    cv::Mat gray;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    int low = 0, high = 255;
    if (tone.autoLevels) percentileLevels(gray, low, high);
    const std::array<uint8_t, 256> table = toneTable(tone, low, high);
    cv::LUT(gray, cv::Mat(1, 256, CV_8UC1, const_cast<uint8_t*>(table.data())), gray);
    // Written through the view, so a region of a larger image is toned in place.
    cv::Mat toned;
    cv::cvtColor(gray, toned, cv::COLOR_GRAY2BGR);
    toned.copyTo(bgr);
}

void placeAndTone(const cv::Mat& frame, cv::Mat& work, const CropRect* crop,
                  const OutputParams& params) {
    // Clamped before narrowing, or 300 would wrap to 44.
    const auto bar = static_cast<uint8_t>(std::clamp(params.barLevel, 0, 255));
    const cv::Rect picture =
        cropAndPlace(frame, work, crop, static_cast<OutputFit>(params.fit), bar);
    if (isIdentityTone(params) || picture.empty()) return;
    // Shares work's pixels, so toning lands in work and automatic levels count no bars.
    cv::Mat view = work(picture);
    applyTone(view, params);
}
