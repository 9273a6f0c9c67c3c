#pragma once
// The compressed frame stream (docs/stream-format.md): lossless, record by
// record, in the packed bytes of the run's rule, so a player writes bytes to
// its panel and never pixels. The encoder picks the smallest record for each
// frame: a key frame, a delta from the frame before (unchanged runs, fills,
// copies from near by, literals), or a repeat.
// encode/glyphex_stream.h is its decoder, here and on the microcontroller.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "encode/modulo_rule.h"
#include "types/output_file.h"
#include "types/problem.h"

class ContextFrameCoder;

// The version written unless asked otherwise; 1 and 2 are still read, and 2
// still written for whoever asks.
inline constexpr uint8_t kStreamVersion = 3;

struct StreamHead {
    uint8_t version = kStreamVersion;  // 2: byte tokens; 3: pixels coded in context
    uint16_t width = 0, height = 0;
    uint16_t frameBytes = 0;
    uint16_t frameMs = 0;     // rounded, for readers that take whole milliseconds
    FramePeriod period;       // exact: what a player waits
    bool litOne = false;     // a 1 bit is a lit pixel
    bool durations = false;  // every record states its own frame time
    ModuloRule rule;
};

// What a version 3 stream's coded frames cost a player, for the board it is
// played on: blocks coded and stored raw, pixels decoded.
struct StreamWork {
    uint64_t changedBlocks = 0, rawBlocks = 0, codedPixels = 0;
    // With a decode budget: the frames it cut (stored blocks raw to fit),
    // and those still over it with every changed block raw.
    uint32_t cutFrames = 0, overFrames = 0;
};

inline constexpr char kStreamMagic[4] = {'G', 'X', 'S', 'T'};
inline constexpr size_t kStreamHeadBytes = 26;
// The header counts frames in 16 bits.
inline constexpr uint32_t kStreamMaxFrames = 65535;

// Where the header states the frame count, which is known only at the end.
inline constexpr size_t kStreamCountAt = 14;

// How far copies from the stream itself look back. The window and the tries
// bound the work a byte costs however long the stream grows; a copy's offset
// is 24 bits, so nothing from offsetLimit on is copied from.
struct StreamSearch {
    uint32_t window = uint32_t{1} << 16;  // a power of two
    int tries = 64;
    uint32_t offsetLimit = uint32_t{1} << 24;
};

// The last window bytes of the stream that can no longer change, indexed by
// every 4 bytes in them the way deflate finds earlier matches: the last
// position of each hash and a chain back. The header is left out: its frame
// count is written last.
class StreamDictionary {
public:
    explicit StreamDictionary(StreamSearch search = {});
    // Adds the bytes that follow those added before (the first at the
    // header's end); they must be final.
    void add(const uint8_t* bytes, size_t n);
    uint64_t end() const { return end_; }
    // Calls found(position, run) for each earlier place, newest first, whose
    // bytes match now for run bytes (at least 4, at most left).
    template <typename Found>
    void matches(const uint8_t* now, size_t left, Found&& found) const;

private:
    static uint32_t hash(const uint8_t* p);
    uint8_t byteAt(uint64_t position) const { return bytes_[size_t(position - base_)]; }

    StreamSearch search_;
    std::vector<uint8_t> bytes_;  // the stream from base_ to end_
    uint64_t base_, end_, indexed_;
    std::vector<int32_t> head_, chain_;  // chain_ is a ring of the window's positions
};

// The tokens of a record that turns before (the frame before; null for a key
// frame, which stands alone) into now, n bytes each, appended to out. stride
// is the bytes from one line of the packing to the next, where copies of
// things that move up or down are looked for.
// dictionary, when given, is the stream's final bytes, which copies may also
// come from.
void appendTokens(const uint8_t* now, const uint8_t* before, size_t n, size_t stride,
                  std::vector<uint8_t>& out, const StreamDictionary* dictionary = nullptr);

// Builds a stream frame by frame and hands its bytes out as soon as they are
// final, so a long stream is written as it goes. Only two kinds of byte
// change after they are made: the header's frame count, which the writer sets
// at the end (frameCountField, at kStreamCountAt), and a repeat record's
// count while the frames after it still equal the one before, which is held
// back until it is settled. Copies read neither.
class StreamEncoder {
public:
    // keyEvery: a key frame at least every keyEvery frames; 0: only the first.
    StreamEncoder(const StreamHead& head, uint32_t keyEvery, StreamSearch search = {});
    ~StreamEncoder();
    StreamEncoder(StreamEncoder&&) noexcept;

    // Adds a frame of head.frameBytes bytes shown for durationUs microseconds
    // (used when the head says records carry durations: version 3 keeps them
    // exactly, 1 and 2 in whole milliseconds). False once the stream is full:
    // kStreamMaxFrames frames, or as many bytes as a decoder can address.
    bool add(const uint8_t* frame, uint32_t durationUs = 0);

    // Version 3: what its frames so far cost to decode.
    const StreamWork& work() const { return work_; }

    // Version 3 for the player sketch on an AVR at clockHz (0: no budget,
    // the default): every frame's decoding is kept within what its slot
    // leaves, the time of the frame before (which the player decodes it in)
    // less that frame's bus time and the loop's own (decode_budget.h), by
    // storing the changed blocks with the most coded pixels raw until it
    // fits. The first frame is decoded and sent at start-up, before the
    // clip's time starts, so it has no budget and the second frame's is the
    // whole of the first frame's time. Set before the first frame; needs the
    // header's frame time.
    void setDecodeBudget(double clockHz) { clockHz_ = clockHz; }

    uint32_t frames() const { return frames_; }
    uint64_t size() const { return outBase_ + out_.size(); }
    // Appends to out the final bytes not handed out yet: the first call
    // gives the header, its frame count 0.
    void drain(std::vector<uint8_t>& out);
    // After the last frame: the rest.
    void finish(std::vector<uint8_t>& out);
    // The header's frame count as the finished stream states it.
    std::array<uint8_t, 2> frameCountField() const;
    // The whole stream, the frame count set, when nothing has been drained:
    // a small stream kept in memory.
    std::vector<uint8_t> takeAll();

private:
    void record(uint8_t code, uint32_t durationUs);
    void addTokens(const uint8_t* frame, bool keyDue, uint32_t durationUs);
    void addCoded(const uint8_t* frame, bool keyDue, uint32_t durationUs);
    uint64_t finalEnd() const { return repeatAt_ != 0 ? repeatAt_ : size(); }
    // Gives the dictionary what has become final.
    void settle();

    StreamHead head_;
    uint32_t keyEvery_;
    std::vector<uint8_t> out_;  // the stream from outBase_ on, not handed out yet
    uint64_t outBase_ = 0;
    uint64_t settled_ = kStreamHeadBytes;  // given to the dictionary up to here
    std::vector<uint8_t> previous_, key_, delta_;
    StreamDictionary dictionary_;
    size_t stride_ = 0;
    uint32_t frames_ = 0;
    uint32_t sinceKey_ = 0;
    uint64_t repeatAt_ = 0;  // the last record's code, when it is a repeat that can grow
    uint32_t repeatUs_ = 0;
    std::unique_ptr<ContextFrameCoder> coder_;  // version 3
    std::vector<uint8_t> seg_, raw_;
    StreamWork work_;
    double clockHz_ = 0;
    double slotCycles_ = 0;  // what the slot of the frame before leaves for decoding
    double budget_ = 0;      // this frame's
    std::vector<uint8_t> forced_;
};


// A frame's time at rate frames a second as the header states it: exact
// where the rate is a fraction of small terms (15, 29.97, 30000/1001),
// otherwise to the nearest nanosecond or as near as the fields allow; none
// for no rate.
FramePeriod framePeriodFor(double rate);

// Whether data starts with the stream's magic.
bool isFrameStream(const uint8_t* data, size_t size);

// The header's figures, or nothing when data does not start with one we read.
std::optional<StreamHead> readStreamHead(const uint8_t* data, size_t size);

// Every frame of a stream, in order, handed to put as it is decoded, once
// the declared raw bytes are found within maxBytes. put returning false stops
// it (StreamPutRefused); otherwise NotAStream, StreamDeclaresTooMuch,
// StreamTruncated or StreamCorrupt.
Result<void> forEachStreamFrame(const uint8_t* data, size_t size, uint64_t maxBytes,
                                const std::function<bool(const uint8_t*, size_t)>& put);

// Every frame of a stream back to back, in memory: the raw frames it was made
// from. A problem for a corrupt or truncated stream or one that declares more
// than maxBytes.
Result<std::vector<uint8_t>> unpackStream(const uint8_t* data, size_t size,
                                          uint64_t maxBytes = uint64_t{256} << 20);
