// The compressed frame stream: what goes in comes out byte for byte, the
// decoder reports exactly the bytes a frame changed, and no damaged stream
// makes it write outside the frame.
#include "encode/frame_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "encode/decode_budget.h"
#include "encode/glyphex_stream.h"
#include "tests/support/problem_print.h"

namespace {

using Bytes = std::vector<uint8_t>;

StreamHead headFor(uint16_t width, uint16_t height, bool durations = false,
                   uint8_t version = kStreamVersion) {
    StreamHead head;
    head.version = version;
    head.width = width;
    head.height = height;
    head.frameBytes = static_cast<uint16_t>(width * ((height + 7) / 8));
    head.frameMs = 40;
    head.litOne = true;
    head.durations = durations;
    head.rule = {MHBV, LURD, LsbFirst, Forward};
    return head;
}

Bytes encode(const StreamHead& head, const std::vector<Bytes>& frames, uint32_t keyEvery = 0,
             const std::vector<uint32_t>& durations = {}) {
    StreamEncoder encoder(head, keyEvery);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_TRUE(encoder.add(frames[i].data(), durations.empty() ? 0 : durations[i]));
    return encoder.takeAll();
}

// What each frame's decoding read: a record's code, or 0 for a frame owed by
// a repeat record read earlier.
struct Decoded {
    std::vector<Bytes> frames;
    std::vector<uint8_t> codes;
    std::vector<std::pair<int, int>> spans;  // first..last changed; -1,-1 for none
    std::vector<uint16_t> durations;
    std::vector<uint32_t> durationsUs;
};

Decoded decodeAll(const Bytes& stream) {
    Decoded d;
    glyphex_stream s;
    EXPECT_EQ(glyphex_stream_open(&s, stream.data(), static_cast<uint32_t>(stream.size())), 0);
    Bytes frame(glyphex_stream_frame_bytes(&s), 0);
    for (;;) {
        // At the end there is no record to read.
        const uint8_t code = s.repeats_left > 0 || s.pos >= stream.size() ? 0 : stream[s.pos];
        const int r = glyphex_stream_next(&s, frame.data());
        if (r != GLYPHEX_STREAM_FRAME) {
            EXPECT_EQ(r, GLYPHEX_STREAM_END);
            return d;
        }
        uint16_t first = 0, last = 0;
        d.spans.push_back(glyphex_stream_changed(&s, &first, &last) ? std::pair{int(first), int(last)}
                                                                    : std::pair{-1, -1});
        d.frames.push_back(frame);
        d.codes.push_back(code);
        d.durations.push_back(glyphex_stream_duration_ms(&s));
        d.durationsUs.push_back(glyphex_stream_duration_us(&s));
    }
}

// A page-memory frame with a solid block at column x of page 1 and a pattern
// that marks the frame.
Bytes blockFrame(const StreamHead& head, int x, uint8_t mark) {
    Bytes f(head.frameBytes, 0);
    for (int c = x; c < x + 6 && c < head.width; ++c) f[size_t(head.width + c)] = 0xFF;
    f[0] = mark;
    return f;
}

Bytes noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes f(n);
    for (auto& b : f) b = static_cast<uint8_t>(rng());
    return f;
}

// What holds for every version the encoder writes.
class FrameStreamVersions : public testing::TestWithParam<uint8_t> {};
INSTANTIATE_TEST_SUITE_P(, FrameStreamVersions, testing::Values(uint8_t{2}, uint8_t{3}),
                         [](const auto& info) { return "v" + std::to_string(info.param); });

TEST_P(FrameStreamVersions, EveryFrameComesBackByteForByte) {
    const StreamHead small = headFor(32, 16, false, GetParam());
    const StreamHead wide = headFor(128, 64, false, GetParam());
    struct Case {
        const char* what;
        StreamHead head;
        std::vector<Bytes> frames;
        uint32_t keyEvery;
    };
    std::vector<Case> cases;
    {
        // More repeats than one repeat record counts.
        std::vector<Bytes> still(300, blockFrame(small, 3, 0x5A));
        cases.push_back({"a still frame 300 times", small, still, 0});
    }
    {
        std::vector<Bytes> moving;
        for (int x = 0; x < 24; ++x) moving.push_back(blockFrame(small, x, uint8_t(x)));
        for (int x = 24; x-- > 0;) moving.push_back(blockFrame(small, x, uint8_t(x)));
        cases.push_back({"a block moving right and back", small, moving, 0});
        cases.push_back({"the same with a key every 5", small, moving, 5});
        cases.push_back({"every frame a key", small, moving, 1});
    }
    {
        std::vector<Bytes> mixed;
        for (unsigned i = 0; i < 6; ++i) mixed.push_back(noise(wide.frameBytes, i));
        mixed.push_back(mixed[1]);  // far back: found in the stream itself
        mixed.push_back(Bytes(wide.frameBytes, 0xFF));  // long fills past a short count
        mixed.push_back(Bytes(wide.frameBytes, 0x00));
        Bytes half = mixed[0];
        std::memset(half.data() + 300, 0, 400);  // a long unchanged run in a delta
        mixed.push_back(half);
        mixed.push_back(mixed[0]);
        // The last change made by copying the frame before, one byte along.
        Bytes shifted = mixed[0];
        std::memmove(shifted.data() + 900, shifted.data() + 901, wide.frameBytes - 901);
        mixed.push_back(shifted);
        cases.push_back({"noise, fills and a frame seen long before", wide, mixed, 0});
    }
    for (const Case& c : cases) {
        const Bytes stream = encode(c.head, c.frames, c.keyEvery);
        const Decoded d = decodeAll(stream);
        ASSERT_EQ(d.frames.size(), c.frames.size()) << c.what;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            ASSERT_EQ(d.frames[i], c.frames[i]) << c.what << ", frame " << i;
            // The span is exactly the bytes that differ from the frame before.
            int first = -1, last = -1;
            for (size_t k = 0; k < c.frames[i].size(); ++k) {
                const bool changed = i == 0 ? c.frames[i][k] != 0 : c.frames[i][k] != c.frames[i - 1][k];
                if (changed) {
                    if (first < 0) first = int(k);
                    last = int(k);
                }
            }
            EXPECT_EQ(d.spans[i], (std::pair{first, last})) << c.what << ", frame " << i;
            if (c.keyEvery > 0 && i % c.keyEvery == 0) {
                EXPECT_EQ(d.codes[i], GLYPHEX_STREAM_KEY) << c.what << ", frame " << i;
            }
        }
        const auto raw = unpackStream(stream.data(), stream.size());
        ASSERT_TRUE(raw) << c.what << ": " << whyNot(raw);
        Bytes all;
        for (const Bytes& f : c.frames) all.insert(all.end(), f.begin(), f.end());
        EXPECT_EQ(*raw, all) << c.what;
    }
}

TEST_P(FrameStreamVersions, RecordsCostWhatTheirKindPromises) {
    const StreamHead head = headFor(32, 16, false, GetParam());
    // 300 repeats of a frame: a key and three repeat records of one byte.
    const Bytes key = encode(head, {blockFrame(head, 3, 1)});
    const Bytes still = encode(head, std::vector<Bytes>(301, blockFrame(head, 3, 1)));
    EXPECT_EQ(still.size(), key.size() + 3);
    // A block one column further on a busy page: a delta of a few bytes.
    Bytes busy = noise(head.frameBytes, 7), moved = busy;
    std::memset(busy.data() + head.width + 3, 0xFF, 6);
    std::memset(moved.data() + head.width + 4, 0xFF, 6);
    moved[head.width + 3] = busy[head.width + 3 - 1];
    const Bytes first = encode(head, {busy});
    const Bytes both = encode(head, {busy, moved});
    const Decoded d = decodeAll(both);
    EXPECT_EQ(d.codes, (std::vector<uint8_t>{GLYPHEX_STREAM_KEY, GLYPHEX_STREAM_DELTA}));
    // Version 3 changes whole blocks of 8 bytes: the two the block touches,
    // noise around it, are stored as they are.
    EXPECT_LE(both.size() - first.size(), GetParam() >= 3 ? 2 * 8 + 4u : 8u);
}

TEST(FrameStream, HeaderAndRecordsAreTheDocumentedBytes) {
    // 8x8 in pages: 8 bytes a frame. A key frame of a fill and literals, a
    // delta of one changed byte, a repeat.
    StreamHead head = headFor(8, 8, false, 2);
    head.frameMs = 100;
    head.period = {200000, 3};  // 15 fps
    const Bytes a = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x81, 0x42};
    Bytes b = a;
    b[5] = 0x18;
    const Bytes stream = encode(head, {a, b, b});
    const Bytes expected = {
        'G', 'X', 'S', 'T', 2, 0x01,  // magic, version, a 1 bit is lit
        8, 0, 8, 0, 8, 0, 100, 0, 3, 0,  // width, height, frame bytes, ms, frames
        MHBV, LURD, LsbFirst, Forward,   // the rule
        0x40, 0x0D, 0x03, 0x00, 3, 0,    // a frame is 200000 / 3 microseconds
        0x01, 0x43, 0xFF, 0x01, 0x81, 0x81, 0x42,  // key: 4 x FF, 2 zeros, 2 literals
        0x02, 0x04, 0x80, 0x18, 0x01,              // delta: keep 5, literal 18, keep 2
        0x80,                                      // repeat once
    };
    EXPECT_EQ(stream, expected);
}

// A stream written before the frame time was exact still plays: its header
// is 20 bytes and its frames last the header's whole milliseconds.
TEST(FrameStream, VersionOneStreamsStillPlay) {
    const Bytes v1 = {
        'G', 'X', 'S', 'T', 1, 0x01, 8, 0, 8, 0, 8, 0, 100, 0, 3, 0, MHBV, LURD, LsbFirst, Forward,
        0x01, 0x43, 0xFF, 0x01, 0x81, 0x81, 0x42, 0x02, 0x04, 0x80, 0x18, 0x01, 0x80,
    };
    const Bytes a = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x81, 0x42};
    Bytes b = a;
    b[5] = 0x18;
    glyphex_stream s;
    ASSERT_EQ(glyphex_stream_open(&s, v1.data(), uint32_t(v1.size())), 0);
    for (int loop = 0; loop < 2; ++loop) {
        Bytes frame(8);
        for (const Bytes& expected : {a, b, b}) {
            ASSERT_EQ(glyphex_stream_next(&s, frame.data()), GLYPHEX_STREAM_FRAME);
            EXPECT_EQ(frame, expected);
            EXPECT_EQ(glyphex_stream_duration_ms(&s), 100);
            EXPECT_EQ(glyphex_stream_duration_us(&s), 100000u);
        }
        EXPECT_EQ(glyphex_stream_next(&s, frame.data()), GLYPHEX_STREAM_END);
        glyphex_stream_rewind(&s);
    }
    const auto head = readStreamHead(v1.data(), v1.size());
    ASSERT_TRUE(head);
    EXPECT_EQ(head->period, (FramePeriod{100000, 1}));
    const auto raw = unpackStream(v1.data(), v1.size());
    ASSERT_TRUE(raw) << whyNot(raw);
    EXPECT_EQ(raw->size(), 24u);
}

// The frame times a player waits add up to the clip's exactly, through
// repeats and a rewind; a rate that is no fraction of small terms is kept to
// the nanosecond.
TEST_P(FrameStreamVersions, FrameTimesAddUpToTheClipsExactly) {
    struct Case {
        double rate;
        FramePeriod period;
        std::vector<uint32_t> firstUs;
        std::vector<uint16_t> firstMs;
    };
    const Case cases[] = {
        {30, {100000, 3}, {33333, 33333, 33334, 33333}, {33, 33, 34, 33}},
        {15, {200000, 3}, {66666, 66667, 66667, 66666}, {66, 67, 67, 66}},
        {25, {40000, 1}, {40000, 40000, 40000, 40000}, {40, 40, 40, 40}},
        {29.97, {100000000, 2997}, {33366, 33367, 33367, 33366}, {33, 33, 34, 33}},
        {30000.0 / 1001, {100100, 3}, {33366, 33367, 33367, 33366}, {33, 33, 34, 33}},
        {12.5, {80000, 1}, {80000, 80000, 80000, 80000}, {80, 80, 80, 80}},
        {100.0 / 65535, {655350000, 1}, {655350000}, {65535}},
        {3.14159265358979, {318309886, 1000}, {318309, 318310, 318310, 318310}, {318, 318, 318, 319}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(framePeriodFor(c.rate), c.period) << c.rate;
        StreamHead head = headFor(16, 16, false, GetParam());
        head.period = c.period;
        // 300 frames, most of them repeats of the one before.
        std::vector<Bytes> frames;
        for (int i = 0; i < 300; ++i) frames.push_back(blockFrame(head, (i / 7) % 10, 1));
        const Bytes stream = encode(head, frames);
        glyphex_stream s;
        ASSERT_EQ(glyphex_stream_open(&s, stream.data(), uint32_t(stream.size())), 0);
        Bytes frame(head.frameBytes);
        for (int loop = 0; loop < 2; ++loop) {
            uint64_t us = 0, ms = 0;
            for (uint64_t k = 1; k <= frames.size(); ++k) {
                ASSERT_EQ(glyphex_stream_next(&s, frame.data()), GLYPHEX_STREAM_FRAME);
                if (k <= c.firstUs.size()) {
                    EXPECT_EQ(glyphex_stream_duration_us(&s), c.firstUs[k - 1]) << c.rate << ", " << k;
                    EXPECT_EQ(glyphex_stream_duration_ms(&s), c.firstMs[k - 1]) << c.rate << ", " << k;
                }
                us += glyphex_stream_duration_us(&s);
                ms += glyphex_stream_duration_ms(&s);
                ASSERT_EQ(us, k * c.period.num / c.period.den) << c.rate << ", frame " << k;
                if (c.rate >= 1) {
                    ASSERT_EQ(ms, k * c.period.num / (c.period.den * 1000u)) << c.rate;
                }
            }
            glyphex_stream_rewind(&s);
        }
    }
    EXPECT_EQ(framePeriodFor(0), FramePeriod{});
    EXPECT_EQ(framePeriodFor(std::nan("")), FramePeriod{});
}

TEST(FrameStream, DurationsTravelWithTheirRecords) {
    const StreamHead head = headFor(16, 16, true, 2);
    const Bytes a = blockFrame(head, 1, 1), b = blockFrame(head, 5, 2);
    const std::vector<uint16_t> ms = {100, 250, 250, 70, 40};
    const Bytes stream = encode(head, {a, b, b, b, a}, 0, {100000, 250000, 250000, 70000, 40000});
    const Decoded d = decodeAll(stream);
    EXPECT_EQ(d.durations, ms);  // the third and fourth: repeats of differing times
    EXPECT_EQ(d.frames.back(), a);
}

// Version 3 keeps every frame's own time to the microsecond, and its whole
// milliseconds add up as the microseconds do: a GIF's uneven delays, a
// source's own frame times.
TEST(FrameStream, VersionThreeDurationsAreExactMicroseconds) {
    const StreamHead head = headFor(16, 16, true, 3);
    const Bytes a = blockFrame(head, 1, 1), b = blockFrame(head, 5, 2);
    const std::vector<uint32_t> us = {33366, 33367, 33367, 100, 1900, 655350000, 0, 70000};
    const std::vector<Bytes> frames = {a, b, b, b, a, a, b, b};
    const Bytes stream = encode(head, frames, 0, us);
    for (int loop = 0; loop < 2; ++loop) {
        const Decoded d = decodeAll(stream);
        EXPECT_EQ(d.frames, frames);
        EXPECT_EQ(d.durationsUs, us);
        EXPECT_EQ(d.durations, (std::vector<uint16_t>{33, 33, 34, 0, 2, 65535, 0, 70}));
    }
}

// Every way a stream can lie: the decoder says so and writes only inside the
// frame. The buffer has guard bytes on both sides.
TEST(FrameStream, DamagedStreamsFailWithoutWritingOutsideTheFrame) {
    const StreamHead head = headFor(8, 8, false, 2);
    const Bytes a = {1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes good = encode(head, {a, a, Bytes(8, 9)});
    const auto withRecords = [&](const Bytes& records, uint16_t frames = 1) {
        Bytes s(good.begin(), good.begin() + kStreamHeadBytes);
        s[14] = uint8_t(frames);
        s.insert(s.end(), records.begin(), records.end());
        return s;
    };
    struct Case {
        const char* what;
        Bytes stream;
        int result;
    };
    std::vector<Case> cases = {
        {"a run past the frame", withRecords({0x01, 0x48, 0xFF}), GLYPHEX_STREAM_CORRUPT},
        {"literals past the frame", withRecords({0x01, 0x88, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
         GLYPHEX_STREAM_CORRUPT},
        {"a long count that is short", withRecords({0x01, 0x3F, 0x02, 0x00}), GLYPHEX_STREAM_CORRUPT},
        {"a key frame copying before its start", withRecords({0x01, 0x61, 0xFF, 0x00}),
         GLYPHEX_STREAM_CORRUPT},
        {"a key frame copying the frame before", withRecords({0x01, 0x80, 7, 0x66, 0x01}),
         GLYPHEX_STREAM_CORRUPT},
        {"a copy from past the frame's end",
         withRecords({0x01, 0x87, 1, 2, 3, 4, 5, 6, 7, 8, 0x02, 0x61, 0x07, 0x05}, 2),
         GLYPHEX_STREAM_CORRUPT},
        {"a copy of distance 0", withRecords({0x01, 0x80, 7, 0x66, 0x80, 0x00, 0x00}),
         GLYPHEX_STREAM_CORRUPT},
        {"a copy from the stream ahead of itself", withRecords({0x01, 0x67, 0x00, 30, 0, 0}),
         GLYPHEX_STREAM_CORRUPT},
        {"a delta before any key frame", withRecords({0x02, 0x07}), GLYPHEX_STREAM_CORRUPT},
        {"a repeat before any key frame", withRecords({0x80}), GLYPHEX_STREAM_CORRUPT},
        {"an unknown record", withRecords({0x03}), GLYPHEX_STREAM_CORRUPT},
        {"fewer records than frames", withRecords({0x01, 0x07}, 2), GLYPHEX_STREAM_TRUNCATED},
    };
    // Every cut of a good stream short of its end.
    for (size_t n = kStreamHeadBytes; n < good.size(); ++n)
        cases.push_back({"a cut stream", Bytes(good.begin(), good.begin() + long(n)),
                         GLYPHEX_STREAM_TRUNCATED});
    for (const Case& c : cases) {
        glyphex_stream s;
        ASSERT_EQ(glyphex_stream_open(&s, c.stream.data(), uint32_t(c.stream.size())), 0) << c.what;
        uint8_t buffer[8 + 16];
        std::memset(buffer, 0xEE, sizeof buffer);
        int r;
        while ((r = glyphex_stream_next(&s, buffer + 8)) == GLYPHEX_STREAM_FRAME) {
        }
        EXPECT_EQ(r, c.result) << c.what << " (" << c.stream.size() << " bytes)";
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(buffer[i], 0xEE) << c.what;
            EXPECT_EQ(buffer[16 + i], 0xEE) << c.what;
        }
    }
}

TEST(FrameStream, OnlyHeadersItCanReadAreOpened) {
    const Bytes good = encode(headFor(8, 8), {Bytes(8, 1)});
    const Bytes v2 = encode(headFor(8, 8, false, 2), {Bytes(8, 1)});
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        // The figures are read all the same, for a reader to say what disagrees.
        bool figuresRead = false;
    };
    const Case cases[] = {
        {"another magic", 3, 'X'},
        {"a later version", 4, 4},
        {"version 3 with frame bytes its rule does not pack", 10, 16, true},
        {"version 3 with an unknown scan mode", 16, 4, true},
        {"version 3 with an unknown bit order", 18, 2, true},
        {"no time's denominator", 24, 0},
        {"no width", 6, 0},
        {"no frame bytes", 10, 0},
        {"more frame bytes than pixels", 10, 65},
        {"fewer frame bytes than the pixels need", 10, 7},
    };
    for (const Case& c : cases) {
        Bytes s = good;
        s[c.at] = c.value;
        glyphex_stream st;
        EXPECT_LT(glyphex_stream_open(&st, s.data(), uint32_t(s.size())), 0) << c.what;
        EXPECT_EQ(readStreamHead(s.data(), s.size()).has_value(), c.figuresRead) << c.what;
    }
    glyphex_stream st;
    EXPECT_LT(glyphex_stream_open(&st, good.data(), kStreamHeadBytes - 1), 0) << "a cut header";
    EXPECT_EQ(glyphex_stream_open(&st, good.data(), uint32_t(good.size())), 0);
    EXPECT_EQ(glyphex_stream_width(&st), 8);
    EXPECT_EQ(glyphex_stream_frame_count(&st), 1);
    EXPECT_EQ(glyphex_stream_frame_ms(&st), 40);
    // Beside its contexts, the state a player keeps is small.
    EXPECT_LE(sizeof(glyphex_stream), 48u + GLYPHEX_STREAM_STATES);
    // Version 2 is read as it was; its frame bytes need not be the rule's.
    Bytes v2wider = v2;
    v2wider[10] = 16;
    EXPECT_EQ(glyphex_stream_open(&st, v2.data(), uint32_t(v2.size())), 0);
    EXPECT_EQ(glyphex_stream_open(&st, v2wider.data(), uint32_t(v2wider.size())), 0);
}

TEST_P(FrameStreamVersions, RewindPlaysTheSameFramesAgain) {
    const StreamHead head = headFor(32, 16, false, GetParam());
    std::vector<Bytes> frames;
    for (int x = 0; x < 10; ++x) frames.push_back(blockFrame(head, x, uint8_t(x)));
    const Bytes stream = encode(head, frames);
    glyphex_stream s;
    ASSERT_EQ(glyphex_stream_open(&s, stream.data(), uint32_t(stream.size())), 0);
    Bytes frame(head.frameBytes);
    for (int loop = 0; loop < 2; ++loop) {
        for (const Bytes& expected : frames) {
            ASSERT_EQ(glyphex_stream_next(&s, frame.data()), GLYPHEX_STREAM_FRAME);
            EXPECT_EQ(frame, expected) << "loop " << loop;
        }
        EXPECT_EQ(glyphex_stream_next(&s, frame.data()), GLYPHEX_STREAM_END);
        glyphex_stream_rewind(&s);
    }
}

}  // namespace

namespace {

// The records of a stream, by where each starts; the frames a record gives.
struct Records {
    std::vector<uint32_t> at;
    std::vector<uint8_t> codes;
    std::vector<size_t> firstFrame;
};

Records recordsOf(const Bytes& stream) {
    Records r;
    glyphex_stream s;
    EXPECT_EQ(glyphex_stream_open(&s, stream.data(), uint32_t(stream.size())), 0);
    Bytes frame(glyphex_stream_frame_bytes(&s));
    for (size_t i = 0;; ++i) {
        const bool fresh = s.repeats_left == 0 && s.frame_index < s.frame_count;
        const uint32_t at = s.pos;
        if (glyphex_stream_next(&s, frame.data()) != GLYPHEX_STREAM_FRAME) return r;
        if (fresh) {
            r.at.push_back(at);
            r.codes.push_back(stream[at]);
            r.firstFrame.push_back(i);
        }
    }
}

}  // namespace

// A version 3 stream as it is written today: the decoder must go on playing
// it, and the encoder go on writing it, byte for byte. 8x8 in pages, a key
// frame, a delta of one changed byte, a repeat.
TEST(FrameStream, VersionThreeStreamsAreTheDocumentedRecords) {
    StreamHead head = headFor(8, 8, false, 3);
    head.frameMs = 100;
    head.period = {200000, 3};
    const Bytes a = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x81, 0x42};
    Bytes b = a;
    b[5] = 0x18;
    const Bytes expected = {
        'G', 'X', 'S', 'T', 3, 0x01, 8, 0, 8, 0, 8, 0, 100, 0, 3, 0,
        MHBV, LURD, LsbFirst, Forward, 0x40, 0x0D, 0x03, 0x00, 3, 0,
        0x01, 0x06, 0xB3, 0x96, 0x72, 0x1A, 0x63, 0x85,        // key: 6 coded bytes
        0x02, 0x07, 0xAE, 0x77, 0x13, 0xFE, 0x5C, 0xD6, 0x7F,  // delta: 7 coded bytes
        0x80,                                                  // repeat once
    };
    EXPECT_EQ(encode(head, {a, b, b}), expected);
    const Decoded d = decodeAll(expected);
    EXPECT_EQ(d.frames, (std::vector<Bytes>{a, b, b}));
    EXPECT_EQ(d.spans, (std::vector<std::pair<int, int>>{{0, 7}, {5, 5}, {-1, -1}}));
}

// Blocks that coding would not shrink are stored as their bytes; a key frame
// stands alone, so a player that starts at any key frame of a stream made
// with a key every few frames plays the rest exactly.
TEST(FrameStream, VersionThreeStoresNoiseRawAndPlaysFromAnyKeyFrame) {
    const StreamHead head = headFor(64, 32, false, 3);
    std::vector<Bytes> frames;
    for (int i = 0; i < 40; ++i) {
        Bytes f = blockFrame(head, i % 50, uint8_t(i));
        // Now and then a page of noise.
        if (i % 9 == 4) {
            const Bytes n = noise(head.width, unsigned(i));
            std::copy(n.begin(), n.end(), f.begin() + 2 * head.width);
        }
        frames.push_back(f);
    }
    StreamEncoder encoder(head, 6);
    for (const Bytes& f : frames) ASSERT_TRUE(encoder.add(f.data()));
    EXPECT_GT(encoder.work().rawBlocks, 0u);
    EXPECT_GT(encoder.work().codedPixels, 0u);
    const Bytes stream = encoder.takeAll();
    const Records records = recordsOf(stream);
    int keys = 0;
    for (size_t r = 0; r < records.at.size(); ++r) {
        if (records.codes[r] != GLYPHEX_STREAM_KEY) continue;
        ++keys;
        const size_t from = records.firstFrame[r];
        Bytes tail(stream.begin(), stream.begin() + kStreamHeadBytes);
        tail.insert(tail.end(), stream.begin() + records.at[r], stream.end());
        tail[kStreamCountAt] = uint8_t(frames.size() - from);
        const Decoded d = decodeAll(tail);
        ASSERT_EQ(d.frames.size(), frames.size() - from) << "from frame " << from;
        for (size_t i = 0; i < d.frames.size(); ++i)
            EXPECT_EQ(d.frames[i], frames[from + i]) << "from frame " << from << ", frame " << i;
    }
    EXPECT_EQ(keys, 7);
}

// Every way a version 3 stream can lie or be cut: the decoder says so and
// writes only inside the frame, which has guard bytes on both sides.
TEST(FrameStream, DamagedVersionThreeStreamsFailWithoutWritingOutsideTheFrame) {
    const StreamHead head = headFor(16, 8, false, 3);
    Bytes busy = noise(head.frameBytes, 3);
    const std::vector<Bytes> frames = {busy, blockFrame(head, 2, 1), blockFrame(head, 2, 1), busy};
    const Bytes good = encode(head, frames);
    const Records records = recordsOf(good);
    ASSERT_EQ(records.codes.size(), 4u);  // key, delta, repeat, delta
    const auto withRecords = [&](const Bytes& body, uint16_t count) {
        Bytes s(good.begin(), good.begin() + kStreamHeadBytes);
        s[kStreamCountAt] = uint8_t(count);
        s.insert(s.end(), body.begin(), body.end());
        return s;
    };
    struct Case {
        const char* what;
        Bytes stream;
        int result;
    };
    std::vector<Case> cases = {
        {"coded bytes past the end", withRecords({0x01, 0x40, 1, 2, 3}, 1), GLYPHEX_STREAM_TRUNCATED},
        {"a length of more than 32 bits", withRecords({0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, 1),
         GLYPHEX_STREAM_CORRUPT},
        {"a cut length", withRecords({0x01, 0x80}, 1), GLYPHEX_STREAM_TRUNCATED},
        {"a delta before any key frame", withRecords({0x02, 0x00}, 1), GLYPHEX_STREAM_CORRUPT},
        {"a repeat before any key frame", withRecords({0x80}, 1), GLYPHEX_STREAM_CORRUPT},
        {"an unknown record", withRecords({0x03, 0x00}, 1), GLYPHEX_STREAM_CORRUPT},
        // Coded bytes that say every block changed and is raw, and no raw bytes.
        {"raw blocks past the end", withRecords({0x01, 0x00}, 1), GLYPHEX_STREAM_TRUNCATED},
    };
    for (size_t n = kStreamHeadBytes; n < good.size(); ++n)
        cases.push_back({"a cut stream", Bytes(good.begin(), good.begin() + long(n)),
                         GLYPHEX_STREAM_TRUNCATED});
    for (const Case& c : cases) {
        glyphex_stream s;
        ASSERT_EQ(glyphex_stream_open(&s, c.stream.data(), uint32_t(c.stream.size())), 0) << c.what;
        uint8_t buffer[16 + 16 + 16];
        std::memset(buffer, 0xEE, sizeof buffer);
        int r;
        while ((r = glyphex_stream_next(&s, buffer + 16)) == GLYPHEX_STREAM_FRAME) {
        }
        EXPECT_EQ(r, c.result) << c.what << " (" << c.stream.size() << " bytes)";
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(buffer[i], 0xEE) << c.what;
            EXPECT_EQ(buffer[32 + i], 0xEE) << c.what;
        }
    }
}

// The bus time the encoder charges a frame is what the player harness counts
// on the bus for the same span: each transaction's address byte too (its
// figure for the first frame, 1171 bytes, is this and the 27 of the panel's
// start-up commands).
TEST(DecodeBudget, SendCyclesAreThePlayersBusBytes) {
    struct Case {
        uint32_t first, last;
        double cycles;
    };
    const Case cases[] = {
        {0, 1023, 415680},  // 8 pages: 1144 bytes in 48 transactions
        {1, 0, 0},          // nothing changed
        {5, 5, 3040},       // the page's address (5 bytes), then 1 (3): 2 transactions
        {127, 128, 6080},   // two pages
        {0, 30, 13840},     // 31 bytes: one data transaction
        {0, 31, 15000},     // 32: two
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(playerSendCycles(c.first, c.last, 128, 16e6), c.cycles)
            << c.first << ".." << c.last;
}

namespace {

// Half the panel's pages of sparse texture, new every frame: the coder codes
// them (cheaper than raw) but decoding them all takes longer than a frame at
// 30 fps beside the bus.
std::vector<Bytes> busyFrames(const StreamHead& head, int count) {
    std::mt19937 rng(5);
    std::vector<Bytes> frames;
    for (int i = 0; i < count; ++i) {
        Bytes f(head.frameBytes, 0);
        for (size_t b = 0; b < f.size() / 2; ++b) f[b] = uint8_t(rng() & rng() & rng());
        frames.push_back(f);
    }
    return frames;
}

struct Budgeted {
    Bytes stream;
    StreamWork work;
};

Budgeted encodeWithin(const StreamHead& head, const std::vector<Bytes>& frames, double clockHz) {
    StreamEncoder encoder(head, 0);
    encoder.setDecodeBudget(clockHz);
    for (const Bytes& f : frames) EXPECT_TRUE(encoder.add(f.data()));
    const StreamWork work = encoder.work();
    return {encoder.takeAll(), work};
}

}  // namespace

TEST(DecodeBudget, FramesOverTheirTimeStoreBlocksRawAndStillPlay) {
    StreamHead head = headFor(128, 64, false, 3);
    head.period = {100000, 3};  // 30 fps
    const std::vector<Bytes> frames = busyFrames(head, 12);
    const Bytes free = encode(head, frames);
    // A budget never reached, and none: the bytes of no budget.
    EXPECT_EQ(encodeWithin(head, frames, 0).stream, free);
    const Budgeted fast = encodeWithin(head, frames, 1e9);
    EXPECT_EQ(fast.work.cutFrames, 0u);
    EXPECT_EQ(fast.stream, free);
    // An Uno: cut to fit, every frame but the first, which the player decodes
    // and sends at start-up, before the clip's time.
    const Budgeted uno = encodeWithin(head, frames, 16e6);
    EXPECT_GT(uno.work.cutFrames, 8u);
    EXPECT_EQ(uno.work.overFrames, 0u);
    EXPECT_GT(uno.work.rawBlocks, 0u);
    EXPECT_GT(uno.stream.size(), free.size());
    // A clock too slow for even raw blocks: as cut as it goes, and still exact.
    const Budgeted slow = encodeWithin(head, frames, 1e6);
    EXPECT_GT(slow.work.overFrames, 8u);
    // Coded pixels in the first frame only: it has no budget.
    EXPECT_LE(slow.work.codedPixels, 128u * 64u);
    EXPECT_GT(slow.work.codedPixels, 0u);
    for (const Budgeted* b : {&uno, &slow}) {
        const Decoded d = decodeAll(b->stream);
        ASSERT_EQ(d.frames.size(), frames.size());
        for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(d.frames[i], frames[i]) << "frame " << i;
    }
}
