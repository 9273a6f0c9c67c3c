#include "encode/frame_stream.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <cstdlib>
#include <utility>
#include <cstring>
#include <limits>

#include "encode/context_coder.h"
#include "encode/decode_budget.h"
#include "encode/glyphex_stream.h"

namespace {

constexpr uint8_t kRepeatMax = 128;  // one repeat record's count

void putU16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Unsigned LEB128: 7 bits a byte, the lowest first, bit 7 set on all but the last.
void putVarint(std::vector<uint8_t>& out, uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}



// The token bytes for a count: short counts in the token's own bits, the
// rest as a 16-bit count after it (frames hold at most 65535 bytes).
void putCounted(std::vector<uint8_t>& out, uint8_t kind, size_t bits, size_t run) {
    // A field of all ones means that a 16-bit count follows. With 6 bits, a run of 63 is stored as
    // 62 in the token, while 64 is stored as 63 plus two count bytes. The run must be at least 1,
    // or run - 1 wraps.
    const size_t limit = size_t{1} << bits;
    if (run < limit) {
        out.push_back(static_cast<uint8_t>(kind | (run - 1)));
    } else {
        out.push_back(static_cast<uint8_t>(kind | (limit - 1)));
        putU16(out, static_cast<uint32_t>(run));
    }
}

// Must agree with what putCounted writes, as the choice between tokens rests on these sizes.
size_t countedCost(size_t bits, size_t run) { return run < (size_t{1} << bits) ? 1 : 3; }
// -128 does not count as short, because its byte, 0x80, announces a 16-bit distance.
size_t distanceCost(long d) { return d >= -127 && d <= 127 ? 1 : 3; }

struct Token {
    enum Kind { Skip, Fill, Copy, Stream } kind = Skip;
    size_t run = 0;
    long distance = 0;
    long gain = 0;  // bytes saved against literals
};

// Where a copy may come from: the bytes near by, and those a row of pages (a
// stride) or two away, where an object moving up or down is found again.
std::vector<long> copyDistances(long n, long stride) {
    std::vector<long> d;
    for (long k = -256; k <= 256; ++k)
        if (k != 0) d.push_back(k);
    for (long rows = 1; rows <= 2 && stride > 0; ++rows)
        for (long j = -16; j <= 16; ++j)
            for (const long sign : {-1L, 1L}) {
                const long k = sign * rows * stride + j;
                // Distances up to 256 are in the list already, and one of n or more could not land
                // inside the frame. With a stride of 400 and n of 1000, one row away gives 384 to
                // 416 in both directions.
                if (std::abs(k) > 256 && std::abs(k) < n) d.push_back(k);
            }
    return d;
}

}  // namespace

StreamDictionary::StreamDictionary(StreamSearch search)
    : search_(search),
      base_(kStreamHeadBytes),
      end_(kStreamHeadBytes),
      indexed_(kStreamHeadBytes),
      head_(size_t{1} << 16, -1),
      chain_(search.window, -1) {}

uint32_t StreamDictionary::hash(const uint8_t* p) {
    // Reads four bytes, so the caller must have that many. Building the value by shifts gives the
    // same hash on any byte order, and the top 16 bits index the 65536 entries of head.
    const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                       uint32_t(p[3]) << 24;
    return (v * 2654435761u) >> 16;
}

void StreamDictionary::add(const uint8_t* bytes, size_t n) {
    // What fell out of the window goes, in steps of a window so that the
    // erasing costs a byte once.
    if (end_ - base_ >= 2 * uint64_t{search_.window}) {
        const size_t drop = size_t(end_ - base_) - search_.window;
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<long>(drop));
        base_ += drop;
    }
    bytes_.insert(bytes_.end(), bytes, bytes + n);
    end_ += n;
    const uint32_t mask = search_.window - 1;
    for (; indexed_ + 4 <= end_ && indexed_ < search_.offsetLimit; ++indexed_) {
        uint8_t four[4];
        for (int k = 0; k < 4; ++k) four[k] = byteAt(indexed_ + uint64_t(k));
        const uint32_t h = hash(four);
        chain_[size_t(indexed_ & mask)] = head_[h];
        head_[h] = static_cast<int32_t>(indexed_);
    }
}

template <typename Found>
void StreamDictionary::matches(const uint8_t* now, size_t left, Found&& found) const {
    if (left < 4) return;
    // A position older than the window may have had its chain entry taken
    // by a newer one.
    const uint64_t oldest = std::max<uint64_t>(base_, end_ > search_.window ? end_ - search_.window : 0);
    const uint32_t mask = search_.window - 1;
    int32_t p = head_[hash(now)];
    for (int tries = 0; tries < search_.tries && p >= 0 && uint64_t(p) >= oldest; ++tries) {
        size_t run = 0;
        while (run < left && uint64_t(p) + run < end_ && byteAt(uint64_t(p) + run) == now[run]) ++run;
        if (run >= 4) found(uint64_t(p), run);
        const int32_t next = chain_[size_t(uint32_t(p) & mask)];
        if (next >= p) break;
        p = next;
    }
}

void appendTokens(const uint8_t* now, const uint8_t* before, size_t n, size_t stride,
                  std::vector<uint8_t>& out, const StreamDictionary* dictionary) {
    static thread_local std::vector<long> distances;
    static thread_local std::pair<size_t, size_t> distancesFor{0, 0};
    if (distancesFor != std::pair{n, stride}) {
        distances = copyDistances(static_cast<long>(n), static_cast<long>(stride));
        distancesFor = {n, stride};
    }
    // The byte the decoder finds at q while it writes at: new before at, the
    // previous frame's from there on (a key frame has none).
    const auto source = [&](size_t q, size_t at) -> int {
        return q < at ? now[q] : before ? before[q] : -1;
    };
    size_t literalStart = 0, at = 0;
    const auto flushLiterals = [&](size_t end) {
        while (literalStart < end) {
            const size_t k = std::min<size_t>(128, end - literalStart);
            out.push_back(static_cast<uint8_t>(0x80 | (k - 1)));
            out.insert(out.end(), now + literalStart, now + literalStart + k);
            literalStart += k;
        }
    };
    while (at < n) {
        Token best;
        {
            size_t run = 0;
            while (at + run < n && now[at + run] == (before ? before[at + run] : 0)) ++run;
            if (run > 0) best = {Token::Skip, run, 0, long(run) - long(countedCost(6, run))};
        }
        {
            size_t run = 1;
            while (at + run < n && now[at + run] == now[at]) ++run;
            const long gain = long(run) - long(countedCost(5, run)) - 1;
            if (gain > best.gain) best = {Token::Fill, run, 0, gain};
        }
        for (const long d : distances) {
            const long from = long(at) + d;
            if (from < 0 || from >= long(n) || (!before && d > 0)) continue;
            size_t run = 0;
            // Bytes copied earlier in this token are new by the time they are read.
            while (at + run < n && size_t(from) + run < n &&
                   source(size_t(from) + run, at + run) == now[at + run])
                ++run;
            if (run == 0) continue;
            const long gain = long(run) - long(countedCost(5, run)) - long(distanceCost(d)) - 1;
            if (gain > best.gain) best = {Token::Copy, run, d, gain};
        }
        // A copy from the stream costs the token, a zero and a 24-bit offset.
        if (dictionary)
            dictionary->matches(now + at, n - at, [&](uint64_t from, size_t run) {
                const long gain = long(run) - long(countedCost(5, run)) - 4;
                if (gain > best.gain) best = {Token::Stream, run, long(from), gain};
            });
        // A token that saves a byte is never worse than literals, even when
        // literals follow it and need a header of their own again.
        if (best.run == 0 || best.gain < 1) {
            ++at;
            if (at - literalStart == 128) flushLiterals(at);
            continue;
        }
        flushLiterals(at);
        switch (best.kind) {
            case Token::Skip:
                putCounted(out, 0x00, 6, best.run);
                break;
            case Token::Fill:
                putCounted(out, 0x40, 5, best.run);
                out.push_back(now[at]);
                break;
            case Token::Stream:
                putCounted(out, 0x60, 5, best.run);
                out.push_back(0x00);
                out.push_back(static_cast<uint8_t>(best.distance & 0xFF));
                out.push_back(static_cast<uint8_t>((best.distance >> 8) & 0xFF));
                out.push_back(static_cast<uint8_t>((best.distance >> 16) & 0xFF));
                break;
            case Token::Copy:
                putCounted(out, 0x60, 5, best.run);
                if (distanceCost(best.distance) == 1) {
                    out.push_back(static_cast<uint8_t>(static_cast<int8_t>(best.distance)));
                } else {
                    out.push_back(0x80);
                    putU16(out, static_cast<uint16_t>(static_cast<int16_t>(best.distance)));
                }
                break;
        }
        at += best.run;
        literalStart = at;
    }
    flushLiterals(n);
}

StreamEncoder::StreamEncoder(const StreamHead& head, uint32_t keyEvery, StreamSearch search)
    : head_(head),
      keyEvery_(keyEvery),
      out_{uint8_t(kStreamMagic[0]), uint8_t(kStreamMagic[1]), uint8_t(kStreamMagic[2]),
           uint8_t(kStreamMagic[3]), head.version},
      dictionary_(search) {
    out_.push_back(static_cast<uint8_t>((head.litOne ? GLYPHEX_STREAM_LIT_ONE : 0) |
                                        (head.durations ? GLYPHEX_STREAM_DURATIONS : 0)));
    putU16(out_, head.width);
    putU16(out_, head.height);
    putU16(out_, head.frameBytes);
    putU16(out_, head.frameMs);
    putU16(out_, 0);  // the frame count, set at the end
    for (const int32_t field : {int32_t{head.rule.scanMode}, int32_t{head.rule.scanDirection},
                                int32_t{head.rule.bitOrder}, int32_t{head.rule.pixelOrder}})
        out_.push_back(static_cast<uint8_t>(field));
    putU16(out_, head.period.num & 0xFFFF);
    putU16(out_, head.period.num >> 16);
    putU16(out_, head.period.den == 0 ? 1 : head.period.den);
    previous_.assign(head.frameBytes, 0);
    if (head.version >= 3) coder_ = std::make_unique<ContextFrameCoder>(out_.data(), head.frameBytes);
    // The bytes between a byte and the one a line of pixels (or a page) below
    // or beside it, where moving things are found again.
    const uint32_t w = head.width, h = head.height;
    switch (head.rule.scanMode) {
        case MHBH: stride_ = (w + 7) / 8; break;
        case MHBV: stride_ = w; break;
        case MVBV: stride_ = (h + 7) / 8; break;
        default: stride_ = h; break;
    }
}

StreamEncoder::~StreamEncoder() = default;
StreamEncoder::StreamEncoder(StreamEncoder&&) noexcept = default;

void StreamEncoder::record(uint8_t code, uint32_t durationUs) {
    out_.push_back(code);
    if (!head_.durations) return;
    if (head_.version >= 3)
        putVarint(out_, durationUs);
    else
        putU16(out_, std::min<uint32_t>((durationUs + 500) / 1000, 0xFFFF));
}

void StreamEncoder::settle() {
    const uint64_t end = finalEnd();
    if (end <= settled_) return;
    // Version 3 copies nothing from the stream.
    if (!coder_) dictionary_.add(out_.data() + (settled_ - outBase_), size_t(end - settled_));
    settled_ = end;
}

bool StreamEncoder::add(const uint8_t* frame, uint32_t durationUs) {
    const size_t n = head_.frameBytes;
    // The decoder counts the stream's bytes in 32 bits; no record takes more
    // than its literals and their token bytes, or in version 3 its raw
    // blocks, their flags and the lengths.
    const uint64_t worst = head_.version >= 3 ? 16 + 6 * uint64_t{n} : 3 + n + (n + 127) / 128;
    if (frames_ >= kStreamMaxFrames || size() + worst > UINT32_MAX) return false;
    const bool keyDue = frames_ == 0 || (keyEvery_ > 0 && sinceKey_ >= keyEvery_);
    const bool same = !keyDue && std::memcmp(frame, previous_.data(), n) == 0;
    // The time of this frame's slot, and what the player sends in it: the
    // bytes that changed (the first frame goes whole).
    double slotCycles = 0;
    if (clockHz_ > 0) {
        uint64_t us = durationUs;
        if (!head_.durations) {
            const uint64_t num = head_.period.num, den = head_.period.den ? head_.period.den : 1;
            us = (uint64_t{frames_} + 1) * num / den - uint64_t{frames_} * num / den;
        }
        size_t first = 0, last = n - 1;
        if (frames_ > 0) {
            while (first < n && frame[first] == previous_[first]) ++first;
            while (last > first && frame[last] == previous_[last]) --last;
        }
        // The player's clock starts once the first frame is on the panel, so
        // that frame's sending takes none of its time.
        slotCycles = double(us) * clockHz_ / 1e6 - kPlayerFrameOverhead -
                     (first < n && frames_ > 0
                          ? playerSendCycles(uint32_t(first), uint32_t(last), head_.width, clockHz_)
                          : 0.0);
    }
    // The first frame is decoded and sent at start-up, before the clip's time.
    budget_ = frames_ == 0 ? std::numeric_limits<double>::infinity() : slotCycles_;
    ++frames_;
    if (same) {
        slotCycles_ = slotCycles;
        ++sinceKey_;
        // A run of repeats grows its record's count, up to what one byte holds.
        if (repeatAt_ != 0) {
            uint8_t& code = out_[size_t(repeatAt_ - outBase_)];
            if ((code & 0x7F) + 1 < kRepeatMax && (!head_.durations || durationUs == repeatUs_)) {
                ++code;
                return true;
            }
        }
        repeatAt_ = 0;
        settle();
        repeatAt_ = size();
        repeatUs_ = durationUs;
        record(GLYPHEX_STREAM_REPEAT, durationUs);
        return true;
    }
    repeatAt_ = 0;
    if (coder_)
        addCoded(frame, keyDue, durationUs);
    else
        addTokens(frame, keyDue, durationUs);
    std::memcpy(previous_.data(), frame, n);
    slotCycles_ = slotCycles;
    return true;
}

void StreamEncoder::addTokens(const uint8_t* frame, bool keyDue, uint32_t durationUs) {
    const size_t n = head_.frameBytes;
    // Everything before this record may be copied from.
    settle();
    key_.clear();
    appendTokens(frame, nullptr, n, stride_, key_, &dictionary_);
    bool key = true;
    if (!keyDue) {
        delta_.clear();
        appendTokens(frame, previous_.data(), n, stride_, delta_, &dictionary_);
        // On a tie the key frame wins: a player can start there.
        key = key_.size() <= delta_.size();
    }
    record(key ? GLYPHEX_STREAM_KEY : GLYPHEX_STREAM_DELTA, durationUs);
    const std::vector<uint8_t>& tokens = key ? key_ : delta_;
    out_.insert(out_.end(), tokens.begin(), tokens.end());
    sinceKey_ = key ? 1 : sinceKey_ + 1;
}

void StreamEncoder::addCoded(const uint8_t* frame, bool keyDue, uint32_t durationUs) {
    // A key frame only where one is due: it resets the contexts, which the
    // frames after it would have to learn again.
    seg_.clear();
    raw_.clear();
    // A frame time of 0 is not known.
    const bool budgeted = clockHz_ > 0 && head_.period.num > 0;
    std::vector<CodedBlock> coded;
    if (budgeted) coder_->save();
    ContextFrameStats stats = coder_->frame(frame, keyDue, seg_, raw_, nullptr, budgeted ? &coded : nullptr);
    if (budgeted) {
        const auto cycles = [&] {
            return avrDecodeCycles({stats.blocks, stats.rawBlocks, stats.codedPixels,
                                    uint32_t(seg_.size()),
                                    keyDue ? stats.blocks - stats.changedBlocks : 0});
        };
        // What storing a coded block raw saves.
        const auto saves = [](const CodedBlock& b) {
            using namespace avr_decode;
            return kMargin * (kCodedPixel * b.pixels + kSegmentByte * double(b.bits) / 8 - kRawBlock);
        };
        double cost = cycles();
        if (cost > budget_) ++work_.cutFrames;
        forced_.assign(stats.blocks, 0);
        // Raw blocks change the contexts of what follows, so the frame is
        // coded again after each choice until it fits.
        while (cost > budget_) {
            std::stable_sort(coded.begin(), coded.end(), [](const CodedBlock& a, const CodedBlock& b) {
                return a.pixels != b.pixels ? a.pixels > b.pixels : a.bits > b.bits;
            });
            double need = cost - budget_;
            bool more = false;
            for (const CodedBlock& b : coded) {
                if (need <= 0 || saves(b) <= 0) break;
                forced_[b.index] = 1;
                need -= saves(b);
                more = true;
            }
            if (!more) break;
            coder_->restore();
            seg_.clear();
            raw_.clear();
            coded.clear();
            stats = coder_->frame(frame, keyDue, seg_, raw_, &forced_, &coded);
            cost = cycles();
        }
        if (cost > budget_) ++work_.overFrames;
    }
    work_.changedBlocks += stats.changedBlocks;
    work_.rawBlocks += stats.rawBlocks;
    work_.codedPixels += stats.codedPixels;
    record(keyDue ? GLYPHEX_STREAM_KEY : GLYPHEX_STREAM_DELTA, durationUs);
    putVarint(out_, static_cast<uint32_t>(seg_.size()));
    out_.insert(out_.end(), seg_.begin(), seg_.end());
    out_.insert(out_.end(), raw_.begin(), raw_.end());
    sinceKey_ = keyDue ? 1 : sinceKey_ + 1;
}

void StreamEncoder::drain(std::vector<uint8_t>& out) {
    // The dictionary keeps its own copy of what it may still copy from.
    settle();
    const size_t ready = size_t(finalEnd() - outBase_);
    out.insert(out.end(), out_.begin(), out_.begin() + static_cast<long>(ready));
    out_.erase(out_.begin(), out_.begin() + static_cast<long>(ready));
    outBase_ += ready;
}

void StreamEncoder::finish(std::vector<uint8_t>& out) {
    repeatAt_ = 0;
    drain(out);
}

std::array<uint8_t, 2> StreamEncoder::frameCountField() const {
    return {static_cast<uint8_t>(frames_ & 0xFF), static_cast<uint8_t>(frames_ >> 8)};
}

std::vector<uint8_t> StreamEncoder::takeAll() {
    std::vector<uint8_t> all;
    if (outBase_ != 0) return all;
    finish(all);
    const std::array<uint8_t, 2> count = frameCountField();
    std::copy(count.begin(), count.end(), all.begin() + kStreamCountAt);
    return all;
}

FramePeriod framePeriodFor(double rate) {
    if (!(rate > 0) || !std::isfinite(rate)) return {};
    // The convergents of the rate's continued fraction, h / k, up to the
    // first that is the rate itself; a frame is then 1e6 k / h microseconds.
    uint64_t h0 = 1, k0 = 0, h1 = 0, k1 = 1;
    double x = rate;
    for (int i = 0; i < 20; ++i) {
        const double a = std::floor(x);
        if (a > 1e9) break;
        const uint64_t h = uint64_t(a) * h0 + h1, k = uint64_t(a) * k0 + k1;
        if (k > 100000) break;
        h1 = h0, k1 = k0, h0 = h, k0 = k;
        if (std::abs(double(h) / double(k) - rate) <= rate * 1e-12 || x - a < 1e-12) break;
        x = 1 / (x - a);
    }
    if (h0 > 0 && k0 > 0 && std::abs(double(h0) / double(k0) - rate) <= rate * 1e-12) {
        uint64_t num = 1000000 * k0, den = h0;
        const uint64_t g = std::gcd(num, den);
        num /= g;
        den /= g;
        if (den <= 0xFFFF && num <= UINT32_MAX)
            return {static_cast<uint32_t>(num), static_cast<uint16_t>(den)};
    }
    // No small fraction: nanoseconds, or microseconds for a very slow rate.
    const double ns = std::round(1e9 / rate);
    if (ns <= double(UINT32_MAX)) return {static_cast<uint32_t>(ns), 1000};
    return {static_cast<uint32_t>(std::min(std::round(1e6 / rate), double(UINT32_MAX))), 1};
}

bool isFrameStream(const uint8_t* data, size_t size) {
    // The size is tested first so that a shorter buffer is not read past its end.
    return size >= 4 && std::memcmp(data, kStreamMagic, 4) == 0;
}

std::optional<StreamHead> readStreamHead(const uint8_t* data, size_t size) {
    glyphex_stream s;
    // A version 3 header whose frame bytes are not its rule's is still read,
    // so that a reader can say what disagrees; the decoder refuses it.
    uint8_t lenient[kStreamHeadBytes];
    if (size >= kStreamHeadBytes && data[4] == 3) {
        std::memcpy(lenient, data, kStreamHeadBytes);
        lenient[4] = 2;
        data = lenient;
        size = kStreamHeadBytes;
    }
    if (size > UINT32_MAX ||
        glyphex_stream_open(&s, data, static_cast<uint32_t>(size)) != 0)
        return std::nullopt;
    StreamHead head;
    head.width = glyphex_stream_width(&s);
    head.height = glyphex_stream_height(&s);
    head.frameBytes = glyphex_stream_frame_bytes(&s);
    head.frameMs = glyphex_stream_frame_ms(&s);
    head.litOne = glyphex_stream_lit_one(&s) != 0;
    head.version = data == lenient ? 3 : data[4];
    head.durations = (data[5] & GLYPHEX_STREAM_DURATIONS) != 0;
    head.rule = {static_cast<ScanMode>(data[16]), static_cast<ScanDirection>(data[17]),
                 static_cast<BitOrder>(data[18]), static_cast<PixelOrder>(data[19])};
    // Version 1 knew whole milliseconds only.
    head.period = data[4] >= 2 ? FramePeriod{glyphex_stream_u32_(data + 20),
                                             glyphex_stream_u16_(data + 24)}
                               : FramePeriod{uint32_t{head.frameMs} * 1000u, 1};

    return head;
}

Result<void> forEachStreamFrame(const uint8_t* data, size_t size, uint64_t maxBytes,
                                const std::function<bool(const uint8_t*, size_t)>& put) {
    glyphex_stream s;
    if (size > UINT32_MAX || glyphex_stream_open(&s, data, static_cast<uint32_t>(size)) != 0)
        return Problem(ProblemCode::NotAStream);
    const size_t n = glyphex_stream_frame_bytes(&s);
    const uint64_t declared = uint64_t{n} * glyphex_stream_frame_count(&s);
    if (declared > maxBytes) {
        Problem large(ProblemCode::StreamDeclaresTooMuch);
        large.count = glyphex_stream_frame_count(&s);
        large.amount = declared;
        large.limit = maxBytes;
        return large;
    }
    std::vector<uint8_t> frame(n, 0);
    for (;;) {
        const int r = glyphex_stream_next(&s, frame.data());
        if (r == GLYPHEX_STREAM_END) return {};
        if (r < 0) {
            Problem damaged(r == GLYPHEX_STREAM_TRUNCATED ? ProblemCode::StreamTruncated
                                                          : ProblemCode::StreamCorrupt);
            damaged.at = s.frame_index;
            damaged.count = glyphex_stream_frame_count(&s);
            return damaged;
        }
        if (!put(frame.data(), n)) return Problem(ProblemCode::StreamPutRefused);
    }
}

Result<std::vector<uint8_t>> unpackStream(const uint8_t* data, size_t size, uint64_t maxBytes) {
    std::vector<uint8_t> raw;
    Result<void> read = forEachStreamFrame(data, size, maxBytes, [&raw](const uint8_t* frame, size_t n) {
        raw.insert(raw.end(), frame, frame + n);
        return true;
    });
    if (!read) return read.problem();
    return raw;
}
