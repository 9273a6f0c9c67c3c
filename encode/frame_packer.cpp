/*
 * Turns a frame by its scan direction and packs the pixels into bits. packFrame expects an image
 * orientFrame has already turned; scanOrder picks the pixels and BitAccumulator fills the buffer.
 */
#include "encode/frame_packer.h"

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
    // scanOrder visits nothing for an unknown mode, so such a mode is turned away here.
    if (params.scanMode < 0 || params.scanMode > 3) return std::nullopt;
    const int W = params.outWidth, H = params.outHeight;
    if (W <= 0 || H <= 0 || image.type() != CV_8UC1 || image.cols != W || image.rows != H) {
        return std::nullopt;
    }
    std::vector<uint8_t> out(packedSize(W, H, params.scanMode));
    BitAccumulator acc(out, params.bitOrder);
    acc.reset();
    // A row of 10 pixels in MHBH takes two bytes; the flush closes the second after 2 pixels.
    scanOrder(
        params.scanMode, W, H, [&](int x, int y) { acc.pushPixel(image.ptr<uint8_t>(y)[x]); },
        [&] { acc.flush(); });
    return out;
}
