#pragma once
// The compressed frame stream (docs/stream-format.md): lossless, record by
// record, in the packed bytes of the run's rule, so a player writes bytes to
// its panel and never pixels. The encoder picks the smallest record for each
// frame: a key frame, a delta from the frame before (unchanged runs, fills,
// copies from near by, literals), or a repeat.
// encode/glyphex_stream.h is its decoder, here and on the microcontroller.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "encode/modulo_rule.h"

struct StreamHead {
    uint16_t width = 0, height = 0;
    uint16_t frameBytes = 0;
    uint16_t frameMs = 0;
    bool litOne = false;     // a 1 bit is a lit pixel
    bool durations = false;  // every record states its own frame time
    ModuloRule rule;
};

inline constexpr char kStreamMagic[4] = {'G', 'X', 'S', 'T'};
inline constexpr size_t kStreamHeadBytes = 20;
// The header counts frames in 16 bits.
inline constexpr uint32_t kStreamMaxFrames = 65535;

// The stream written so far, indexed by every 4 bytes in it, the way deflate
// finds earlier matches: the last position of each hash and a chain back.
struct StreamDictionary {
    const std::vector<uint8_t>* stream = nullptr;
    std::vector<int32_t> head = std::vector<int32_t>(size_t{1} << 16, -1);
    std::vector<int32_t> chain;
    void indexUpTo(size_t end);  // adds the positions whose 4 bytes end before end
    static uint32_t hash(const uint8_t* p);
};

// The tokens of a record that turns before (the frame before; null for a key
// frame, which stands alone) into now, n bytes each, appended to out. stride
// is the bytes from one line of the packing to the next, where copies of
// things that move up or down are looked for.
// dictionary, when given, is the stream written so far, which copies may
// also come from.
void appendTokens(const uint8_t* now, const uint8_t* before, size_t n, size_t stride,
                  std::vector<uint8_t>& out, const StreamDictionary* dictionary = nullptr);


// Builds a stream in memory: its size and frame count are known only at the
// end, and a player needs them in the header.
class StreamEncoder {
public:
    // keyEvery: a key frame at least every keyEvery frames; 0: only the first.
    StreamEncoder(const StreamHead& head, uint32_t keyEvery);

    // Adds a frame of head.frameBytes bytes shown for durationMs (used when
    // the head says records carry durations). False once the stream is full.
    bool add(const uint8_t* frame, uint16_t durationMs = 0);

    uint32_t frames() const { return frames_; }
    size_t size() const { return out_.size(); }
    // The whole stream, the header's frame count set.
    const std::vector<uint8_t>& bytes();

private:
    void record(uint8_t code, uint16_t durationMs);

    StreamHead head_;
    uint32_t keyEvery_;
    std::vector<uint8_t> out_;
    std::vector<uint8_t> previous_, key_, delta_;
    StreamDictionary dictionary_;
    size_t stride_ = 0;
    uint32_t frames_ = 0;
    uint32_t sinceKey_ = 0;
    size_t repeatAt_ = 0;  // the last record's code, when it is a repeat that can grow
    uint16_t repeatMs_ = 0;
};


// Whether data starts with the stream's magic.
bool isFrameStream(const uint8_t* data, size_t size);

// The header's figures, or nothing when data does not start with one we read.
std::optional<StreamHead> readStreamHead(const uint8_t* data, size_t size);

// Every frame of a stream back to back: the raw frames it was made from.
// Nothing, with the reason in error, for a corrupt or truncated stream.
std::optional<std::vector<uint8_t>> unpackStream(const uint8_t* data, size_t size,
                                                 std::string& error);
