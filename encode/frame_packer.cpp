/*
 * Turns a frame to its scan's start corner and packs its pixels into bytes. packFrame checks mode
 * and size, then sends MHBH frames through packRows and the other modes through scanOrder, which
 * feeds a BitAccumulator. It does not turn the image itself, so orientFrame has to come first.
 */
#include "encode/frame_packer.h"

#include <algorithm>

void orientFrame(const cv::Mat& frame, int32_t scanDirection, cv::Mat& into) {
    switch (scanDirection) {
        case RULD:
            cv::flip(frame, into, 1);
            break;
        case LDRU:
            cv::flip(frame, into, 0);
            break;
        case RDLU:
            cv::flip(frame, into, -1);
            break;
        default:
            frame.copyTo(into);
            break;
    }
}

cv::Mat orientFrame(const cv::Mat& frame, int32_t scanDirection) {
    cv::Mat copy;
    orientFrame(frame, scanDirection, copy);
    return copy;
}

namespace {

// Bytes along rows, eight pixels at a time: what the accumulator does pixel
// by pixel, each row's last byte closed with its padding bits 0.
void packRows(const cv::Mat& image, std::vector<uint8_t>& out, bool msbFirst) {
    const int W = image.cols;
    uint8_t* byte = out.data();
    for (int y = 0; y < image.rows; ++y) {
        const uint8_t* row = image.ptr<uint8_t>(y);
        for (int x0 = 0; x0 < W; x0 += 8) {
            const int n = std::min(8, W - x0);
            unsigned bits = 0;
            // With W = 10 a row's second byte has n = 2: pixels 8 and 9 land in bits 7 and 6, or
            // in bits 0 and 1 when msbFirst is false.
            for (int j = 0; j < n; ++j) bits |= unsigned(row[x0 + j] == 0) << (msbFirst ? 7 - j : j);
            *byte++ = static_cast<uint8_t>(bits);
        }
    }
}

}  // namespace

std::optional<std::vector<uint8_t>> packFrame(const cv::Mat& image, const OutputParams& params) {
    if (params.scanMode < 0 || params.scanMode > 3) return std::nullopt;
    const int W = params.outWidth, H = params.outHeight;
    // Pixels are read by W and H without a bounds test, so the image must match them exactly.
    if (W <= 0 || H <= 0 || image.type() != CV_8UC1 || image.cols != W || image.rows != H) {
        return std::nullopt;
    }
    std::vector<uint8_t> out(packedSize(W, H, params.scanMode));
    if (params.scanMode == MHBH) {
        packRows(image, out, params.bitOrder == MsbFirst);
        return out;
    }
    BitAccumulator acc(out, params.bitOrder);
    acc.reset();
    scanOrder(
        params.scanMode, W, H, [&](int x, int y) { acc.pushPixel(image.ptr<uint8_t>(y)[x]); },
        [&] { acc.flush(); });
    return out;
}
