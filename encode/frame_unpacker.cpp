#include "encode/frame_unpacker.h"

#include "encode/frame_packer.h"

namespace {

// Hands out the bits of consecutive bytes in the order BitAccumulator pushed
// them: from bit 0 up (L) or from bit 7 down (M); a byte is left early where
// the packer flushed a part-filled one.
class BitReader {
public:
    BitReader(const uint8_t* bytes, int32_t bitOrder)
        : bytes_(bytes), msbFirst_(bitOrder == MsbFirst) {}

    uint8_t pixel() {
        const uint8_t byte = bytes_[byteIndex_];
        const int bit = msbFirst_ ? 7 - bitCount_ : bitCount_;
        if (++bitCount_ == 8) endByte();
        return (byte >> bit) & 1 ? 0 : 255;
    }
    void flush() {
        if (bitCount_ != 0) endByte();
    }

private:
    void endByte() {
        bitCount_ = 0;
        ++byteIndex_;
    }
    const uint8_t* bytes_;
    bool msbFirst_;
    size_t byteIndex_ = 0;
    int bitCount_ = 0;
};

uint8_t& at(cv::Mat& m, int x, int y) { return m.ptr<uint8_t>(y)[x]; }

}  // namespace

cv::Mat unpackFrame(const uint8_t* bytes, int W, int H, const ModuloRule& rule) {
    if (rule.scanMode < 0 || rule.scanMode > 3 || W <= 0 || H <= 0) return {};
    cv::Mat img(H, W, CV_8UC1);
    BitReader in(bytes, rule.bitOrder);
    scanOrder(
        rule.scanMode, W, H, [&](int x, int y) { at(img, x, y) = in.pixel(); },
        [&] { in.flush(); });
    // Each flip of orientFrame undoes itself.
    return orientFrame(img, rule.scanDirection);
}
