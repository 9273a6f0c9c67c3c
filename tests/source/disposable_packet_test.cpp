/*
 * Checks disposablePacket, which says from a packet's bytes alone whether it may be dropped
 * without harming other frames. Small hand-made NAL units are joined into packets by sized or
 * annexb, and each unit list goes through both framings with one expected answer. MPEG-4 packets
 * are written out byte by byte instead. Doubtful input, such as a bad length, a damaged header or
 * an empty packet, must give false, because keeping a packet costs only time while dropping a
 * needed one spoils later frames.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "source/disposable_packet.h"

namespace {

using Bytes = std::vector<uint8_t>;

// NAL units, each behind a 4-byte length (MP4) or a start code (a stream).
Bytes sized(const std::vector<Bytes>& units, int lengthSize = 4) {
    Bytes out;
    for (const Bytes& u : units) {
        // The length is written high byte first: a unit of 4 bytes gets 00 00 00 04, or 00 04 when
        // lengthSize is 2.
        for (int i = lengthSize - 1; i >= 0; --i) out.push_back(uint8_t(u.size() >> (8 * i)));
        out.insert(out.end(), u.begin(), u.end());
    }
    return out;
}
Bytes annexb(const std::vector<Bytes>& units) {
    Bytes out;
    for (const Bytes& u : units) {
        out.insert(out.end(), {0, 0, 0, 1});
        out.insert(out.end(), u.begin(), u.end());
    }
    return out;
}

// Header bytes: nal_ref_idc in bits 5-6, the type in the low five.
const Bytes kNonRefSlice{0x01, 0x9a, 0x22, 0x10};  // type 1, idc 0
// 0x41 is 0100 0001 in binary: bits 5-6 hold 2 and the low five bits hold 1.
const Bytes kRefSlice{0x41, 0x9a, 0x22, 0x10};     // type 1, idc 2
const Bytes kIdr{0x65, 0x88, 0x84, 0x00};          // type 5
const Bytes kSei{0x06, 0x05, 0x01, 0x80};          // type 6
const Bytes kDelimiter{0x09, 0xf0};                // type 9
const Bytes kPps{0x68, 0xee, 0x3c, 0x80};          // type 8
const Bytes kEndOfSequence{0x0a};                  // type 10
// Apart from the top bit this reads as type 1 with idc 0, so only the forbidden bit keeps it from
// passing as a non-reference slice.
const Bytes kDamaged{0x81, 0x9a, 0x22};            // forbidden bit set

TEST(DisposablePacket, H264PacketsAreDisposableOnlyWhenEverySliceIsNoReference) {
    struct Case {
        const char* what;
        std::vector<Bytes> units;
        bool disposable;
    };
    // An idc of 0 is not enough: the delimiter, the SEI and the end of sequence have it too, yet a
    // packet without a slice, or with an end of sequence, must be kept.
    const Case cases[] = {
        {"a non-reference slice", {kNonRefSlice}, true},
        {"with a delimiter and SEI", {kDelimiter, kSei, kNonRefSlice}, true},
        {"two non-reference slices", {kNonRefSlice, kNonRefSlice}, true},
        {"a reference slice", {kRefSlice}, false},
        {"one slice of two referenced", {kNonRefSlice, kRefSlice}, false},
        {"an IDR", {kIdr}, false},
        {"a parameter set beside it", {kPps, kNonRefSlice}, false},
        {"an end of sequence after it", {kNonRefSlice, kEndOfSequence}, false},
        {"no slice at all", {kDelimiter, kSei}, false},
        {"a damaged header", {kDamaged}, false},
    };
    for (const Case& c : cases) {
        const Bytes s = sized(c.units), a = annexb(c.units);
        EXPECT_EQ(disposablePacket(PacketCodec::H264Sized, s.data(), s.size()), c.disposable)
            << c.what << ", sized";
        EXPECT_EQ(disposablePacket(PacketCodec::H264Annexb, a.data(), a.size()), c.disposable)
            << c.what << ", start codes";
        EXPECT_FALSE(disposablePacket(PacketCodec::Other, s.data(), s.size())) << c.what;
    }
    // Lengths of other sizes, and lengths that run past the packet.
    const Bytes two = sized({kNonRefSlice}, 2);
    EXPECT_TRUE(disposablePacket(PacketCodec::H264Sized, two.data(), two.size(), 2));
    Bytes cut = sized({kNonRefSlice});
    // The length still says 4 but only 3 bytes follow it.
    cut.pop_back();
    EXPECT_FALSE(disposablePacket(PacketCodec::H264Sized, cut.data(), cut.size()));
    Bytes trailing = sized({kNonRefSlice});
    // One byte is left over, too few for another 4-byte length.
    trailing.push_back(0);
    EXPECT_FALSE(disposablePacket(PacketCodec::H264Sized, trailing.data(), trailing.size()));
    EXPECT_FALSE(disposablePacket(PacketCodec::H264Sized, nullptr, 0));
    // A start-code stream with trailing zeros after a unit keeps it whole.
    const Bytes zeros{0, 0, 1, 0x01, 0x9a, 0, 0, 0, 0, 1, 0x41, 0x9a};
    // The second unit, 0x41, is a reference slice, so the answer is false only if the scan finds
    // its start code behind the extra zeros.
    EXPECT_FALSE(disposablePacket(PacketCodec::H264Annexb, zeros.data(), zeros.size()));
}

TEST(DisposablePacket, Mpeg4PacketsAreDisposableOnlyAsOneBVop) {
    // vop_coding_type in the top two bits after the VOP start code.
    struct Case {
        const char* what;
        Bytes packet;
        bool disposable;
    };
    // The top two bits of the byte after b6 decide: 0x80 gives 2 (B), 0x40 gives 1 (P), 0x00 gives
    // 0 (I) and 0xc0 gives 3 (S).
    const Case cases[] = {
        {"a B-VOP", {0, 0, 1, 0xb6, 0x80, 0x12, 0x34}, true},
        {"a P-VOP", {0, 0, 1, 0xb6, 0x40, 0x12, 0x34}, false},
        {"an I-VOP", {0, 0, 1, 0xb6, 0x00, 0x12, 0x34}, false},
        {"an S-VOP", {0, 0, 1, 0xb6, 0xc0, 0x12, 0x34}, false},
        {"a P- and a B-VOP packed", {0, 0, 1, 0xb6, 0x40, 0x12, 0, 0, 1, 0xb6, 0x80, 0x34}, false},
        {"a group header before the B-VOP",
         {0, 0, 1, 0xb3, 0x00, 0, 0, 1, 0xb6, 0x80, 0x12},
         false},
        {"no start code", {0xb6, 0x80, 0x12}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(disposablePacket(PacketCodec::Mpeg4Part2, c.packet.data(), c.packet.size()),
                  c.disposable)
            << c.what;
}

}  // namespace
