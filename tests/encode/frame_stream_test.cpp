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

#include "encode/glyphex_stream.h"
#include "tests/support/problem_print.h"

namespace {

using Bytes = std::vector<uint8_t>;

StreamHead headFor(uint16_t width, uint16_t height, bool durations = false) {
    StreamHead head;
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
             const std::vector<uint16_t>& durations = {}) {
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

TEST(FrameStream, EveryFrameComesBackByteForByte) {
    const StreamHead small = headFor(32, 16);
    const StreamHead wide = headFor(128, 64);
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

TEST(FrameStream, RecordsCostWhatTheirKindPromises) {
    const StreamHead head = headFor(32, 16);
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
    EXPECT_LE(both.size() - first.size(), 8u);
}

TEST(FrameStream, HeaderAndRecordsAreTheDocumentedBytes) {
    // 8x8 in pages: 8 bytes a frame. A key frame of a fill and literals, a
    // delta of one changed byte, a repeat.
    StreamHead head = headFor(8, 8);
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
TEST(FrameStream, FrameTimesAddUpToTheClipsExactly) {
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
        StreamHead head = headFor(16, 16);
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
    const StreamHead head = headFor(16, 16, true);
    const Bytes a = blockFrame(head, 1, 1), b = blockFrame(head, 5, 2);
    const std::vector<uint16_t> ms = {100, 250, 250, 70, 40};
    const Bytes stream = encode(head, {a, b, b, b, a}, 0, ms);
    const Decoded d = decodeAll(stream);
    EXPECT_EQ(d.durations, ms);  // the third and fourth: repeats of differing times
    EXPECT_EQ(d.frames.back(), a);
}

// Every way a stream can lie: the decoder says so and writes only inside the
// frame. The buffer has guard bytes on both sides.
TEST(FrameStream, DamagedStreamsFailWithoutWritingOutsideTheFrame) {
    const StreamHead head = headFor(8, 8);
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
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    const Case cases[] = {
        {"another magic", 3, 'X'},
        {"a later version", 4, 3},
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
        EXPECT_FALSE(readStreamHead(s.data(), s.size())) << c.what;
    }
    glyphex_stream st;
    EXPECT_LT(glyphex_stream_open(&st, good.data(), kStreamHeadBytes - 1), 0) << "a cut header";
    EXPECT_EQ(glyphex_stream_open(&st, good.data(), uint32_t(good.size())), 0);
    EXPECT_EQ(glyphex_stream_width(&st), 8);
    EXPECT_EQ(glyphex_stream_frame_count(&st), 1);
    EXPECT_EQ(glyphex_stream_frame_ms(&st), 40);
    EXPECT_LE(sizeof(glyphex_stream), 32u);
}

TEST(FrameStream, RewindPlaysTheSameFramesAgain) {
    const StreamHead head = headFor(32, 16);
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
