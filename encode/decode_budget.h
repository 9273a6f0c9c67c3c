#pragma once
// What decoding a version 3 frame costs the player sketch on an AVR, and how
// much of a frame's time is left for it once the player has sent the frame
// before to the panel: the budget the stream encoder keeps each frame within
// by storing blocks raw (a raw block is copied, not decoded).
#include <cstdint>

// The work of one coded frame, as the decoder meets it.
struct FrameWork {
    uint32_t blocks = 0;         // every block: each has a changed flag
    uint32_t rawBlocks = 0;      // changed, stored raw
    uint32_t codedPixels = 0;    // the pixels of the changed blocks not raw
    uint32_t segmentBytes = 0;   // the coder's bytes
    uint32_t keyUnchanged = 0;   // a key frame's unchanged blocks, which it zeroes
};

// The player's decoding of the shaped walk (page memory) on an ATmega328P,
// in cycles. Measured in simavr with tests/player's harness
// (SIM_PANEL_TRACE: the cycles between the sketch's marks 1 and 2) against
// bench/stream_work's figures a frame, fitted by least squares over 337
// coded frames: the demo clip at 128x64 and 128x32, two Game of Life clips
// (most blocks changed) and the demo clip at 30 fps cut to this budget (many
// blocks raw). Every frame's decoding came within -8 % .. +5.7 % of the
// estimate, so the estimate is taken 6 % larger. A column's set-up is in the
// pixel's figure (whole pages: 8 pixels a column); a frame's own fixed work
// came out at about nothing (-1,080) and is left out.
namespace avr_decode {
inline constexpr double kBlock = 147.3;       // its changed flag and the walk past it
inline constexpr double kRawBlock = 889;      // the raw flag and 8 bytes copied
inline constexpr double kCodedPixel = 78.2;   // the context and the coder's step
inline constexpr double kSegmentByte = 1381;  // the coder's renormalizing and reading, a byte's worth
inline constexpr double kKeyUnchanged = 260;  // a key frame zeroes the blocks it leaves
inline constexpr double kMargin = 1.06;
}  // namespace avr_decode

// The estimate, the margin included.
double avrDecodeCycles(const FrameWork& work);

// The bus time, in cycles of a clockHz MCU, of the player sketch sending
// frame bytes first..last of a page layout width columns wide: a transaction
// of the page's address and then 31 bytes a transaction, each transaction
// its address and control byte too, at 400 kHz, a byte 9 bus clocks and a
// transaction 2 more (what tests/player's harness counts on the bus).
double playerSendCycles(uint32_t first, uint32_t last, uint32_t width, double clockHz);

// The cycles the player's loop takes a frame beside decoding and the bus:
// marking, waiting, the span, Wire's set-up (a margin, rounded up).
inline constexpr double kPlayerFrameOverhead = 4000;
