#pragma once
// Whether a compressed packet holds only a picture no other picture is
// predicted from, so a decoder that never sees it decodes every other picture
// to the same bytes. Read from the packet's own bytes; anything this does not
// understand counts as referenced.
#include <cstddef>
#include <cstdint>

enum class PacketCodec {
    Other,
    H264Annexb,  // NAL units after 00 00 01 start codes
    H264Sized,   // NAL units each after a big-endian length (MP4's avcC)
    Mpeg4Part2,
};

// H.264: every slice of the packet has nal_ref_idc 0, and beside its slices
// the packet holds only SEI, access unit delimiters and filler (a parameter
// set or an end of sequence changes the decoder for later pictures).
// MPEG-4 part 2: the packet is one B-VOP and nothing else.
// lengthSize: the bytes of each NAL unit's length for H264Sized (1, 2 or 4).
bool disposablePacket(PacketCodec codec, const uint8_t* data, size_t size, int lengthSize = 4);
