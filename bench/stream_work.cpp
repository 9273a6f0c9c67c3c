// What a version 3 stream asks of its player: the frames of a raw file (in
// pages, bit 0 on top, as an SSD1306 takes them) encoded as --compress does,
// with the blocks coded, stored raw and the pixels decoded, in all and a
// frame. bench/stream divides a player's decode cycles by the coded pixels.
//
//   stream_work RAW.bin WIDTH HEIGHT [KEY_EVERY [frames|total [MHZ [FPS]]]]
// (MHZ: cut to the decode budget of the player sketch at that clock, at FPS
// frames a second, 30 unless given.)
// With "frames", first a line a frame: its index, its changed blocks, those
// stored raw, its coded pixels (all 0 for a repeat) and its record's bytes.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "encode/frame_stream.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RAW.bin WIDTH HEIGHT [KEY_EVERY]\n", argv[0]);
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> raw((std::istreambuf_iterator<char>(in)), {});
    StreamHead head;
    head.width = static_cast<uint16_t>(std::atoi(argv[2]));
    head.height = static_cast<uint16_t>(std::atoi(argv[3]));
    head.rule = {MHBV, LURD, LsbFirst, Forward};
    head.frameBytes = static_cast<uint16_t>(head.width * ((head.height + 7) / 8));
    head.period = argc > 7 ? framePeriodFor(std::atof(argv[7])) : FramePeriod{100000, 3};
    if (head.frameBytes == 0 || raw.size() % head.frameBytes != 0) {
        std::fprintf(stderr, "%s: not whole frames of %u bytes\n", argv[1], head.frameBytes);
        return 1;
    }
    StreamEncoder encoder(head, argc > 4 ? uint32_t(std::atoi(argv[4])) : 0);
    const size_t frames = raw.size() / head.frameBytes;
    const bool each = argc > 5 && std::string_view(argv[5]) == "frames";
    if (argc > 6) encoder.setDecodeBudget(std::atof(argv[6]) * 1e6);
    for (size_t i = 0; i < frames; ++i) {
        const StreamWork before = encoder.work();
        const uint64_t size = encoder.size();
        encoder.add(raw.data() + i * head.frameBytes);
        const StreamWork& after = encoder.work();
        if (each)
            std::printf("%zu %llu %llu %llu %llu\n", i,
                        static_cast<unsigned long long>(after.changedBlocks - before.changedBlocks),
                        static_cast<unsigned long long>(after.rawBlocks - before.rawBlocks),
                        static_cast<unsigned long long>(after.codedPixels - before.codedPixels),
                        static_cast<unsigned long long>(encoder.size() - size));
    }
    const StreamWork& w = encoder.work();
    std::printf("frames %zu, stream %llu bytes; changed blocks %llu, raw %llu; coded pixels %llu, "
                "%.1f a frame\n",
                frames, static_cast<unsigned long long>(encoder.size()),
                static_cast<unsigned long long>(w.changedBlocks),
                static_cast<unsigned long long>(w.rawBlocks),
                static_cast<unsigned long long>(w.codedPixels), double(w.codedPixels) / double(frames));
}
