#pragma once
// Version 3 of the frame stream (docs/stream-format.md): the pixels of the
// blocks a frame changes, each coded by an adaptive binary arithmetic coder
// (the MQ coder) in the context of its neighbours, as glyphex_stream.h
// decodes them in place. The encoder runs the decoder's own walk over a
// copy of the decoder's frame buffer, so both see the same contexts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "encode/glyphex_stream.h"

// The MQ coder's encoder, as JPEG 2000 and JBIG2 define it, writing one
// segment; without out it only counts, for trying a choice out.
class MqEncoder {
public:
    explicit MqEncoder(std::vector<uint8_t>* out = nullptr) : out_(out) {}
    // A new segment, appended to out.
    void start();
    void code(uint8_t& state, int bit);
    // Ends the segment: enough bits that the decoder reads every symbol right
    // with 0xFF after the end, the final 0xFF left out.
    void finish();
    // Bits the segment has taken so far, near enough to choose by.
    uint64_t bits() const { return bytes_ * 8 + (12 - uint64_t(ct_)); }
    void detach() { out_ = nullptr; }

private:
    void byteOut();
    void emit(uint8_t b);

    std::vector<uint8_t>* out_;
    size_t first_ = 0;  // where the segment's bytes begin in out_
    uint32_t a_ = 0x8000, c_ = 0;
    int ct_ = 12;
    uint8_t last_ = 0;  // the byte written last (at first the one before the segment)
    uint64_t bytes_ = 0;
};

// How a frame's changed blocks were coded, for the record and for the board
// a stream is played on.
struct ContextFrameStats {
    uint32_t blocks = 0, changedBlocks = 0, rawBlocks = 0;
    uint32_t codedPixels = 0;
};

// A block whose pixels were coded: its place in the walk (pages top to
// bottom, blocks left to right), its pixels and the bits they took.
struct CodedBlock {
    uint32_t index = 0, pixels = 0;
    uint64_t bits = 0;
};

// Keeps the decoder's contexts and frame buffer from frame to frame.
class ContextFrameCoder {
public:
    // head: the stream's header, whose size, rule and geometry it reads.
    ContextFrameCoder(const uint8_t* head, size_t frameBytes);

    // Codes now as the next frame: a key frame stands alone and resets the
    // contexts. seg gets the coded bytes, raw the raw blocks' bytes.
    // forceRaw, when given, has a byte for each block of the walk: those not
    // 0 are stored raw if they changed. codedBlocks, when given, gets the blocks
    // whose pixels were coded.
    ContextFrameStats frame(const uint8_t* now, bool key, std::vector<uint8_t>& seg,
                            std::vector<uint8_t>& raw, const std::vector<uint8_t>* forceRaw = nullptr,
                            std::vector<CodedBlock>* codedBlocks = nullptr);

    // What frame changes, kept aside and put back, to code a frame again.
    void save();
    void restore();

private:
    uint16_t context(uint32_t y, uint32_t c, bool key, uint8_t oldLeft) const;
    void setPixel(uint32_t y, uint32_t c, int bit);

    std::vector<uint8_t> head_;
    std::vector<uint8_t> buffer_;  // what the decoder's frame holds
    glyphex_stream_plane_ plane_;
    std::array<uint8_t, GLYPHEX_STREAM_STATES> states_{};
    std::vector<uint8_t> savedBuffer_;
    std::array<uint8_t, GLYPHEX_STREAM_STATES> savedStates_{};
};
