/*
 * Estimates two costs in MCU cycles: decoding, as a weighted sum of a frame's work counts, and
 * sending a byte range, split at page borders and then into chunks.
 */
#include "encode/decode_budget.h"

double avrDecodeCycles(const FrameWork& w) {
    using namespace avr_decode;
    return kMargin * (kBlock * w.blocks + kRawBlock * w.rawBlocks + kCodedPixel * w.codedPixels +
                      kSegmentByte * w.segmentBytes + kKeyUnchanged * w.keyUnchanged);
}

double playerSendCycles(uint32_t first, uint32_t last, uint32_t width, double clockHz) {
    if (first > last || width == 0) return 0;
    constexpr uint32_t kChunk = 31;
    uint64_t bytes = 0, transactions = 0;
    for (uint32_t page = first / width; page <= last / width; ++page) {
        const uint32_t start = page * width;
        const uint32_t from = first > start ? first : start;
        const uint32_t to = last < start + width - 1 ? last : start + width - 1;
        const uint32_t n = to - from + 1, chunks = (n + kChunk - 1) / kChunk;
        // The address transaction: the device address, the control byte, 3 commands.
        bytes += 5 + n + 2 * chunks;
        transactions += 1 + chunks;
    }
    // Bytes 0 to 127 at width 128 make 5 chunks, 143 bytes and 6 transactions: 1299 bus clocks, or
    // 51960 cycles at 16 MHz.
    return double(9 * bytes + 2 * transactions) / 400000.0 * clockHz;
}
