/*
 * Formats one frame as a label line followed by its bytes in hex, thirty to a line.
 */
#include "encode/data_file.h"

#include <cstdio>

std::string cFrameBlock(const uint8_t* bytes, size_t n, uint32_t frameNumber) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    char label[32];
    const int labelSize = std::snprintf(label, sizeof label, "\r\n//frame %u\r\n\t", frameNumber);
    std::string block(label, static_cast<size_t>(labelSize));
    // Each byte takes five characters and each full line three more, so 60 bytes need 306 beyond
    // the label.
    block.reserve(block.size() + 5 * n + 3 * (n / 30));
    for (size_t i = 1; i <= n; ++i) {
        const uint8_t b = bytes[i - 1];
        block += "0x";
        block += kHex[b >> 4];
        block += kHex[b & 0x0F];
        block += ',';
        // Line breaks count from the frame's first byte, never across frames.
        if (i % 30 == 0) block += "\r\n\t";
    }
    return block;
}
