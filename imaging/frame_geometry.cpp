#include "imaging/frame_geometry.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

// The crop as a rectangle inside the frame, cut at the right and bottom edges;
// the whole frame when the crop cannot be placed.
cv::Rect cropRegion(cv::Size frame, const CropRect* crop) {
    const cv::Rect whole(0, 0, frame.width, frame.height);
    if (crop == nullptr) return whole;
    const auto cols = static_cast<uint64_t>(frame.width),
               rows = static_cast<uint64_t>(frame.height);
    if (crop->x >= cols || crop->y >= rows || crop->width == 0 || crop->height == 0) return whole;
    const auto w = std::min<uint64_t>(crop->width, cols - crop->x);
    const auto h = std::min<uint64_t>(crop->height, rows - crop->y);
    return {static_cast<int>(crop->x), static_cast<int>(crop->y), static_cast<int>(w),
            static_cast<int>(h)};
}

}  // namespace

void cropAndScale(const cv::Mat& frame, cv::Mat& work, const CropRect* crop) {
    if (frame.empty() || work.empty()) return;
    try {
        cv::resize(frame(cropRegion(frame.size(), crop)), work, work.size(), 0, 0,
                   cv::INTER_LINEAR);
    } catch (const cv::Exception&) {
        // A depth resize does not take; work keeps what it held.
    }
}

cv::Rect cropAndPlace(const cv::Mat& frame, cv::Mat& work, const CropRect* crop, OutputFit fit,
                      uint8_t barLevel) {
    if (frame.empty() || work.empty()) return {};
    const cv::Rect whole(0, 0, work.cols, work.rows);
    if (fit != OutputFit::Fit && fit != OutputFit::Fill) {
        cropAndScale(frame, work, crop);
        return whole;
    }
    if (work.type() != frame.type()) work.create(work.size(), frame.type());
    const cv::Mat region = frame(cropRegion(frame.size(), crop));
    const FitPlacement p = fitPlacement(region.size(), work.size(),
                                        fit == OutputFit::Fit ? FitMode::AutoFit : FitMode::Fill);
    if (fit == OutputFit::Fit) work.setTo(cv::Scalar::all(barLevel));
    if (p.source.empty() || p.target.empty()) return {};
    cv::Mat into = work(p.target);
    try {
        cv::resize(region(p.source), into, into.size(), 0, 0, cv::INTER_LINEAR);
    } catch (const cv::Exception&) {
        return {};
    }
    return p.target;
}

namespace {

// The lines (rows, or columns) of a frame that cropAndPlace reads, along one
// axis: the source's offset and extent on it, and the target's extent.
std::vector<bool> placementLines(cv::Size frameSize, cv::Size workSize, const CropRect* crop,
                                 OutputFit fit, bool columns) {
    std::vector<bool> lines(
        static_cast<size_t>(std::max(0, columns ? frameSize.width : frameSize.height)), false);
    if (frameSize.empty() || workSize.empty()) return lines;
    cv::Rect source = cropRegion(frameSize, crop);
    int target = columns ? workSize.width : workSize.height;
    if (fit == OutputFit::Fit || fit == OutputFit::Fill) {
        const FitPlacement p = fitPlacement(
            source.size(), workSize, fit == OutputFit::Fit ? FitMode::AutoFit : FitMode::Fill);
        if (p.source.empty() || p.target.empty()) return lines;
        source = cv::Rect(source.tl() + p.source.tl(), p.source.size());
        target = columns ? p.target.width : p.target.height;
    }
    // cv::resize's linear taps: output line d reads lines floor(f) and the
    // one after, f = (d + 0.5) * scale - 0.5, held inside the source. The
    // position is taken in float as OpenCV does and in double, both kept.
    const int first = columns ? source.x : source.y;
    const int n = columns ? source.width : source.height;
    const double scale = 1.0 / (static_cast<double>(target) / n);
    auto take = [&](int i) { lines[static_cast<size_t>(first + std::clamp(i, 0, n - 1))] = true; };
    for (int d = 0; d < target; ++d) {
        const double exact = (d + 0.5) * scale - 0.5;
        for (const double f : {exact, static_cast<double>(static_cast<float>(exact))}) {
            const int i = static_cast<int>(std::floor(f));
            take(i);
            take(i + 1);
        }
    }
    return lines;
}

}  // namespace

std::vector<bool> placementRows(cv::Size frameSize, cv::Size workSize, const CropRect* crop,
                                OutputFit fit) {
    return placementLines(frameSize, workSize, crop, fit, false);
}

std::vector<bool> placementColumns(cv::Size frameSize, cv::Size workSize, const CropRect* crop,
                                   OutputFit fit) {
    return placementLines(frameSize, workSize, crop, fit, true);
}

bool placementReadsOnly(const cv::Mat& frame, const std::vector<bool>& rows,
                        const std::vector<bool>& columns, cv::Size workSize, const CropRect* crop,
                        OutputFit fit, uint8_t barLevel) {
    if (frame.type() != CV_8UC3 || (!rows.empty() && static_cast<int>(rows.size()) != frame.rows) ||
        (!columns.empty() && static_cast<int>(columns.size()) != frame.cols))
        return false;
    cv::Mat whole(workSize, CV_8UC3, cv::Scalar::all(0));
    cv::Mat partial(workSize, CV_8UC3, cv::Scalar::all(0));
    cropAndPlace(frame, whole, crop, fit, barLevel);
    cv::Mat kept(frame.size(), CV_8UC1, cv::Scalar(1));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        if (!rows[static_cast<size_t>(r)]) kept.row(r).setTo(0);
    for (int c = 0; c < static_cast<int>(columns.size()); ++c)
        if (!columns[static_cast<size_t>(c)]) kept.col(c).setTo(0);
    cv::Mat poisoned(frame.size(), CV_8UC3);
    for (const int fill : {0, 255}) {
        poisoned.setTo(cv::Scalar::all(fill));
        frame.copyTo(poisoned, kept);
        cropAndPlace(poisoned, partial, crop, fit, barLevel);
        if (cv::norm(whole, partial, cv::NORM_INF) != 0) return false;
    }
    return true;
}

FitPlacement fitPlacement(cv::Size source, cv::Size target, FitMode mode) {
    const int sw = source.width, sh = source.height, dw = target.width, dh = target.height;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return {};
    const cv::Rect wholeSource(0, 0, sw, sh), wholeTarget(0, 0, dw, dh);
    // The order of the double operations decides where a side truncates (9 x 9
    // into 7 x 7 gives a width of 6), so it is kept exactly. The min() only
    // guards against a rounding past the edge, which these sizes cannot reach.
    const double r = static_cast<double>(dw) / dh;
    switch (mode) {
        case FitMode::AutoFit:
            if (r * sh < sw) {
                const int h = std::min(dh, static_cast<int>(sh / (static_cast<double>(sw) / dw)));
                return {wholeSource, {0, (dh - h) / 2, dw, h}};
            } else {
                const int w = std::min(dw, static_cast<int>(sw / (static_cast<double>(sh) / dh)));
                return {wholeSource, {(dw - w) / 2, 0, w, dh}};
            }
        case FitMode::Fill:
            if (sh * r < sw) {
                const int w = std::min(sw, static_cast<int>(sh * r));
                return {{(sw - w) / 2, 0, w, sh}, wholeTarget};
            } else {
                const int h = std::min(sh, static_cast<int>(sw / r));
                return {{0, (sh - h) / 2, sw, h}, wholeTarget};
            }
        case FitMode::Centre:
        default: {
            const int cw = std::min(sw, dw), ch = std::min(sh, dh);
            const int sx = sw > dw ? (sw - dw) / 2 : 0, tx = sw > dw ? 0 : (dw - sw) / 2;
            const int sy = sh > dh ? (sh - dh) / 2 : 0, ty = sh > dh ? 0 : (dh - sh) / 2;
            return {{sx, sy, cw, ch}, {tx, ty, cw, ch}};
        }
    }
}

void fitInto(const cv::Mat& source, cv::Mat& target, FitMode mode) {
    if (target.empty()) return;
    target.setTo(cv::Scalar::all(0));
    if (source.empty() || source.type() != target.type()) return;
    const FitPlacement p = fitPlacement(source.size(), target.size(), mode);
    if (p.source.empty() || p.target.empty()) return;  // an extreme aspect ratio: stay black
    cv::Mat into = target(p.target);
    try {
        // into has the right size and type, so resize writes through the view.
        // Equal sizes are copied one to one.
        cv::resize(source(p.source), into, into.size(), 0, 0, cv::INTER_LINEAR);
    } catch (const cv::Exception&) {
        target.setTo(cv::Scalar::all(0));
    }
}

void dimOutside(cv::Mat& image, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    if (image.empty() || image.depth() != CV_8U) return;
    const auto W = static_cast<uint32_t>(image.cols), H = static_cast<uint32_t>(image.rows);
    const auto n = static_cast<uint32_t>(image.channels());
    // Each value is clamped on its own, so x + w may still pass the right edge.
    x = std::min(x, W);
    w = std::min(w, W);
    y = std::min(y, H);
    h = std::min(h, H);
    const uint32_t bottom = std::min(y + h, H);
    const uint32_t right = std::min(x + w, W);

    auto darken = [](uint8_t* p, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            p[i] = p[i] >= 96 ? static_cast<uint8_t>(p[i] - 96) : 0;
    };
    for (uint32_t row = 0; row < H; ++row) {
        uint8_t* p = image.ptr<uint8_t>(static_cast<int>(row));
        if (row < y || row >= bottom) {
            darken(p, W * n);
        } else {
            darken(p, x * n);
            darken(p + right * n, (W - right) * n);
        }
    }
}
