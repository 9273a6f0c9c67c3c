#include "encode/frame_packer.h"

namespace {

using Scan = void (*)(const cv::Mat&, int W, int H, BitAccumulator&);

// Bytes run along rows; rows from the top.
void scanMHBH(const cv::Mat& img, int W, int H, BitAccumulator& acc) {
    for (int y = 0; y < H; ++y) {
        const uint8_t* row = img.ptr<uint8_t>(y);
        for (int x = 0; x < W; ++x) acc.pushPixel(row[x]);
        acc.flush();
    }
}

// Bytes run down columns; columns from the left.
void scanMVBV(const cv::Mat& img, int W, int H, BitAccumulator& acc) {
    for (int x = 0; x < W; ++x) {
        for (int y = 0; y < H; ++y) acc.pushPixel(img.ptr<uint8_t>(y)[x]);
        acc.flush();
    }
}

// Bytes run down columns within bands of 8 rows; bands from the top.
void scanMHBV(const cv::Mat& img, int W, int H, BitAccumulator& acc) {
    for (int y0 = 0; y0 < H; y0 += 8) {
        for (int x = 0; x < W; ++x) {
            for (int j = 0; j < 8; ++j) {
                if (y0 + j >= H) {
                    acc.flush();
                    break;
                }
                acc.pushPixel(img.ptr<uint8_t>(y0 + j)[x]);
            }
        }
    }
}

// Bytes run along rows within bands of 8 columns; bands from the left.
void scanMVBH(const cv::Mat& img, int W, int H, BitAccumulator& acc) {
    for (int x0 = 0; x0 < W; x0 += 8) {
        for (int y = 0; y < H; ++y) {
            const uint8_t* row = img.ptr<uint8_t>(y);
            for (int j = 0; j < 8; ++j) {
                if (x0 + j >= W) {
                    acc.flush();
                    break;
                }
                acc.pushPixel(row[x0 + j]);
            }
        }
    }
}

constexpr Scan kScans[] = {scanMHBH, scanMVBV, scanMHBV, scanMVBH};

}  // namespace

cv::Mat orientFrame(const cv::Mat& frame, int32_t scanDirection) {
    cv::Mat copy;
    switch (scanDirection) {
        case RULD:
            cv::flip(frame, copy, 1);
            break;
        case LDRU:
            cv::flip(frame, copy, 0);
            break;
        case RDLU:
            cv::flip(frame, copy, -1);
            break;
        default:
            frame.copyTo(copy);
            break;
    }
    return copy;
}

std::optional<std::vector<uint8_t>> packFrame(const cv::Mat& image, const OutputParams& params) {
    if (params.scanMode < 0 || params.scanMode > 3) return std::nullopt;
    const int W = params.outWidth, H = params.outHeight;
    if (W <= 0 || H <= 0 || image.type() != CV_8UC1 || image.cols != W || image.rows != H) {
        return std::nullopt;
    }
    std::vector<uint8_t> out(packedSize(W, H, params.scanMode));
    BitAccumulator acc(out, params.bitOrder);
    acc.reset();
    kScans[params.scanMode](image, W, H, acc);
    return out;
}
