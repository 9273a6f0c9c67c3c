// The stream encoder against the real C decoder: every input seeds a run of
// generated frames (versions, sizes, rules, key spacing, durations, and frames that
// repeat, change in places, move, come back from long before, or hold the
// small values a header is made of; now and then within a decode budget),
// which is encoded, decoded with
// glyphex_stream.h, and must come back frame for frame, byte for byte.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "encode/frame_stream.h"
#include "encode/glyphex_stream.h"
#include "tests/fuzz/mutation_loop.h"
#include "tests/fuzz/portable_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Run {
    StreamHead head;
    uint32_t keyEvery = 0;
    StreamSearch search;
    std::vector<Bytes> frames;
    std::vector<uint32_t> durations;  // microseconds
    double clockHz = 0;               // a decode budget's, or none
};

Run generate(const std::string& seedText) {
    std::seed_seq seq(seedText.begin(), seedText.end());
    std::mt19937 rng(seq);
    const auto pick = [&rng](uint32_t lo, uint32_t hi) {
        return std::uniform_int_distribution<uint32_t>(lo, hi)(rng);
    };
    Run run;
    StreamHead& head = run.head;
    head.version = static_cast<uint8_t>(pick(2, 3));
    head.width = static_cast<uint16_t>(pick(1, 8) == 1 ? pick(1, 9) : pick(8, 160));
    head.height = static_cast<uint16_t>(pick(1, 8) == 1 ? pick(1, 9) : pick(8, 80));
    head.rule = {static_cast<ScanMode>(pick(0, 3)), static_cast<ScanDirection>(pick(0, 3)),
                 static_cast<BitOrder>(pick(0, 1)), Forward};
    head.frameBytes = static_cast<uint16_t>(packedSize(head.width, head.height, head.rule.scanMode));
    head.frameMs = static_cast<uint16_t>(pick(0, 3) == 0 ? pick(0, 65535) : pick(1, 200));
    head.period = {pick(0, 3) == 0 ? pick(0, UINT32_MAX) : pick(1, 200000),
                   static_cast<uint16_t>(pick(0, 1) ? pick(1, 65535) : pick(1, 7))};
    head.litOne = pick(0, 1) == 1;
    head.durations = pick(0, 3) == 0;
    run.keyEvery = pick(0, 2) == 0 ? 0 : pick(1, 9);
    // Now and then a small window and offset limit, so that a short stream
    // meets their edges.
    if (pick(0, 2) == 0) {
        run.search.window = uint32_t{1} << pick(4, 12);
        run.search.tries = static_cast<int>(pick(1, 64));
        run.search.offsetLimit = pick(kStreamHeadBytes, 20000);
    }

    // The bytes a stream's own header holds, so that frames meet them.
    const uint8_t n = static_cast<uint8_t>(head.frameBytes);
    const uint8_t small[] = {0, 0, 0, 1, 2, 3, 0xFF, 0x80, static_cast<uint8_t>(head.width),
                             static_cast<uint8_t>(head.height), n,
                             static_cast<uint8_t>(head.frameBytes >> 8),
                             static_cast<uint8_t>(head.frameMs), 'G', 'X', 'S', 'T'};
    // Few frames of many bytes, many of few: each run stays quick.
    const uint32_t most = std::max<uint32_t>(2, std::min<uint32_t>(300, 60000 / head.frameBytes));
    const uint32_t count = pick(1, most);
    Bytes frame(head.frameBytes, 0);
    for (uint32_t i = 0; i < count; ++i) {
        switch (pick(0, 7)) {
            case 0:  // the frame before again
                break;
            case 1:  // a few bytes changed
                for (uint32_t k = pick(1, 6); k-- > 0;)
                    frame[pick(0, head.frameBytes - 1u)] =
                        small[pick(0, sizeof small - 1)];
                break;
            case 2: {  // moved along by a few bytes, or a line
                const long by = pick(0, 1) ? long(pick(1, 3)) : long(head.width / 8 + 1);
                Bytes moved(frame.size(), 0);
                for (size_t k = 0; k < frame.size(); ++k) {
                    const long from = long(k) + (pick(0, 1) ? by : -by);
                    if (from >= 0 && from < long(frame.size())) moved[k] = frame[size_t(from)];
                }
                frame = moved;
                break;
            }
            case 3:  // a frame from long before
                if (!run.frames.empty()) frame = run.frames[pick(0, uint32_t(run.frames.size() - 1))];
                break;
            case 4:  // sparse small values, as a dark frame with a few lit pixels packs
                for (uint8_t& b : frame) b = pick(0, 3) == 0 ? small[pick(0, sizeof small - 1)] : 0;
                break;
            case 5:  // noise
                for (uint8_t& b : frame) b = static_cast<uint8_t>(pick(0, 255));
                break;
            case 6: {  // runs of one byte
                for (size_t k = 0; k < frame.size();) {
                    const uint8_t b = small[pick(0, sizeof small - 1)];
                    for (uint32_t r = pick(1, 80); r-- > 0 && k < frame.size();) frame[k++] = b;
                }
                break;
            }
            default:  // a pattern repeating along the frame
                for (size_t k = 0; k < frame.size(); ++k)
                    frame[k] = small[(k * 7 + i) % sizeof small];
        }
        run.frames.push_back(frame);
        // Version 3 keeps microseconds, the others whole milliseconds.
        const uint32_t ms = pick(0, 1) ? head.frameMs : pick(0, 65535);
        run.durations.push_back(head.version >= 3 && pick(0, 1) ? pick(0, UINT32_MAX) : ms * 1000);
    }
    // Now and then a decode budget, tight or loose, which stores blocks raw.
    if (pick(0, 2) == 0) run.clockHz = pick(1, 40) * 1e6;
    return run;
}

[[noreturn]] void fail(const Run& run, const char* what, size_t frame) {
    std::fprintf(stderr,
                 "round trip failed: %s at frame %zu of %zu; version %u, %ux%u, rule %d-%d-%d, %u "
                 "bytes a frame, key every %u%s\n",
                 what, frame, run.frames.size(), run.head.version, run.head.width, run.head.height,
                 run.head.rule.scanMode, run.head.rule.scanDirection, run.head.rule.bitOrder,
                 run.head.frameBytes, run.keyEvery, run.head.durations ? ", durations" : "");
    std::abort();
}

void roundTrip(const std::string& input) {
    const Run run = generate(input);
    // Handed out as a writer takes it, a frame at a time; the frame count
    // set at the end.
    StreamEncoder encoder(run.head, run.keyEvery, run.search);
    encoder.setDecodeBudget(run.clockHz);
    Bytes stream;
    for (size_t i = 0; i < run.frames.size(); ++i) {
        if (!encoder.add(run.frames[i].data(), run.durations[i])) fail(run, "refused", i);
        encoder.drain(stream);
    }
    encoder.finish(stream);
    if (stream.size() != encoder.size()) fail(run, "bytes held back", run.frames.size());
    const std::array<uint8_t, 2> count = encoder.frameCountField();
    std::copy(count.begin(), count.end(), stream.begin() + kStreamCountAt);

    glyphex_stream s;
    if (glyphex_stream_open(&s, stream.data(), static_cast<uint32_t>(stream.size())) != 0)
        fail(run, "header not read", 0);
    if (glyphex_stream_frame_count(&s) != run.frames.size()) fail(run, "frame count", 0);
    Bytes frame(glyphex_stream_frame_bytes(&s), 0);
    // Without durations, the frames' times add up to the clip's exactly.
    uint64_t us = 0, ms = 0, durationUs = 0, durationMs = 0;
    const uint64_t num = run.head.period.num, den = run.head.period.den;
    for (size_t i = 0; i < run.frames.size(); ++i) {
        if (glyphex_stream_next(&s, frame.data()) != GLYPHEX_STREAM_FRAME) fail(run, "not decoded", i);
        if (frame != run.frames[i]) fail(run, "bytes differ", i);
        if (run.head.durations) {
            // Whole milliseconds add up as the microseconds do.
            durationUs += run.durations[i];
            durationMs += glyphex_stream_duration_ms(&s);
            if (glyphex_stream_duration_us(&s) != run.durations[i] ||
                (run.durations[i] / 1000 < 65535 && durationMs != durationUs / 1000))
                fail(run, "duration differs", i);
            if (run.durations[i] / 1000 >= 65535) durationMs = durationUs / 1000;
            continue;
        }
        us += glyphex_stream_duration_us(&s);
        ms += glyphex_stream_duration_ms(&s);
        const uint64_t k = i + 1;
        if (us != k * num / den) fail(run, "microseconds drift", i);
        // Milliseconds too, unless a frame lasts past what 16 bits hold.
        if (num / den < 65535000u && ms != k * num / (den * 1000)) fail(run, "milliseconds drift", i);
    }
    if (glyphex_stream_next(&s, frame.data()) != GLYPHEX_STREAM_END) fail(run, "no end", 0);
    // The portable walk, which the fast one stands in for where it can.
    glyphex_stream_open(&s, stream.data(), static_cast<uint32_t>(stream.size()));
    for (size_t i = 0; i < run.frames.size(); ++i)
        if (portable_stream_next(&s, frame.data()) != GLYPHEX_STREAM_FRAME || frame != run.frames[i])
            fail(run, "the portable walk differs", i);
}

}  // namespace

int main(int argc, char** argv) { return fuzz::run(argc, argv, roundTrip); }
