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

// Runs the scan of params.scanMode over an already oriented one-channel 8-bit
// frame of params.outWidth x params.outHeight. Returns packedSize bytes, or
// nullopt for an unknown scan mode or a frame that is not that size.
std::optional<std::vector<uint8_t>> packFrame(const cv::Mat& image, const OutputParams& params);
