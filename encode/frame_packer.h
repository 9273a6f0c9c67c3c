#pragma once
// Packs a two-level frame into LCD bytes by the modulo rule. A pixel of value
// exactly 0 becomes a 1 bit; any other value a 0 bit.
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "encode/modulo_rule.h"
#include "types/output_params.h"

// A working copy of the frame turned so that the scan's start corner is at the
// top left: LURD a plain copy, RULD mirrored (flip code 1), LDRU upside down
// (flip code 0), RDLU both (flip code -1).
cv::Mat orientFrame(const cv::Mat& frame, int32_t scanDirection);
// The same into a buffer the caller keeps from frame to frame.
void orientFrame(const cv::Mat& frame, int32_t scanDirection, cv::Mat& into);

// Gathers pushed pixels into the bytes of one frame.
class BitAccumulator {
public:
    BitAccumulator(std::vector<uint8_t>& out, int32_t bitOrder)
        : out_(out), msbFirst_(bitOrder == MsbFirst) {}

    void reset() {
        byteIndex_ = 0;
        bitCount_ = 0;
    }
    void push(const cv::Mat& image, int x, int y) { pushPixel(image.ptr<uint8_t>(y)[x]); }
    void pushPixel(uint8_t value) {
        uint8_t& byte = out_[byteIndex_];
        if (bitCount_ == 0) byte = 0;
        const uint8_t bit = value == 0;
        if (msbFirst_) {
            byte = static_cast<uint8_t>((byte << 1) | bit);
        } else {
            byte = static_cast<uint8_t>((byte >> 1) | (bit << 7));
        }
        if (++bitCount_ == 8) {
            bitCount_ = 0;
            ++byteIndex_;
        }
    }
    // Closes a part-filled byte so its pixels sit where they would in a full byte
    // and the padding bits are 0. Does nothing on a byte boundary.
    void flush() {
        if (bitCount_ == 0) return;
        uint8_t& byte = out_[byteIndex_];
        const int shift = 8 - bitCount_;
        byte =
            msbFirst_ ? static_cast<uint8_t>(byte << shift) : static_cast<uint8_t>(byte >> shift);
        ++byteIndex_;
        bitCount_ = 0;
    }
    uint32_t byteIndex() const { return byteIndex_; }

private:
    std::vector<uint8_t>& out_;
    bool msbFirst_;
    uint32_t byteIndex_ = 0;
    int bitCount_ = 0;
};

// The order a scan mode visits the pixels of a W x H frame, the one
// definition the packer and the unpacker share: visit(x, y) for each pixel
// in turn, endByte() where a byte ends early (the end of a row, a column or a
// band; a byte that is full by then is ended already).
template <typename Visit, typename EndByte>
void scanOrder(int32_t scanMode, int W, int H, Visit visit, EndByte endByte) {
    switch (scanMode) {
        case MHBH:  // bytes along rows; rows from the top
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) visit(x, y);
                endByte();
            }
            break;
        case MVBV:  // bytes down columns; columns from the left
            for (int x = 0; x < W; ++x) {
                for (int y = 0; y < H; ++y) visit(x, y);
                endByte();
            }
            break;
        case MHBV:  // bytes down columns within bands of 8 rows; bands from the top
            for (int y0 = 0; y0 < H; y0 += 8)
                for (int x = 0; x < W; ++x) {
                    for (int j = 0; j < 8 && y0 + j < H; ++j) visit(x, y0 + j);
                    endByte();
                }
            break;
        case MVBH:  // bytes along rows within bands of 8 columns; bands from the left
            for (int x0 = 0; x0 < W; x0 += 8)
                for (int y = 0; y < H; ++y) {
                    for (int j = 0; j < 8 && x0 + j < W; ++j) visit(x0 + j, y);
                    endByte();
                }
            break;
        default:
            break;
    }
}

// Runs the scan of params.scanMode over an already oriented one-channel 8-bit
// frame of params.outWidth x params.outHeight. Returns packedSize bytes, or
// nullopt for an unknown scan mode or a frame that is not that size.
std::optional<std::vector<uint8_t>> packFrame(const cv::Mat& image, const OutputParams& params);
