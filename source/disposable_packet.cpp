#include "source/disposable_packet.h"

namespace {

// One NAL unit's header byte, as far as the question goes.
enum class Nal { NonReferenceSlice, Neutral, Deciding };

Nal classify(uint8_t header) {
    if (header & 0x80) return Nal::Deciding;  // forbidden_zero_bit: damage
    const int type = header & 0x1F;
    const int refIdc = (header >> 5) & 3;
    switch (type) {
        case 1:  // a slice of a non-IDR picture
        case 2:  // its data partitions
        case 3:
        case 4:
            return refIdc == 0 ? Nal::NonReferenceSlice : Nal::Deciding;
        case 6:   // SEI: about this picture
        case 9:   // access unit delimiter
        case 12:  // filler
            return Nal::Neutral;
        default:  // IDR, parameter sets, end of sequence, extensions
            return Nal::Deciding;
    }
}

// Folds one NAL unit into the answer so far; false once the packet is
// referenced.
bool take(const uint8_t* nal, size_t size, bool& sawSlice) {
    if (size == 0) return false;
    const Nal kind = classify(nal[0]);
    if (kind == Nal::Deciding) return false;
    if (kind == Nal::NonReferenceSlice) sawSlice = true;
    return true;
}

bool h264Sized(const uint8_t* data, size_t size, int lengthSize) {
    if (lengthSize != 1 && lengthSize != 2 && lengthSize != 4) return false;
    bool sawSlice = false;
    size_t at = 0;
    while (at < size) {
        if (size - at < size_t(lengthSize)) return false;
        size_t length = 0;
        for (int i = 0; i < lengthSize; ++i) length = (length << 8) | data[at + size_t(i)];
        at += size_t(lengthSize);
        if (length > size - at || !take(data + at, length, sawSlice)) return false;
        at += length;
    }
    return sawSlice;
}

// The offset just past the next 00 00 01 at or after from; size when none.
size_t afterStartCode(const uint8_t* data, size_t size, size_t from) {
    for (size_t i = from; i + 3 <= size; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i + 3;
    return size;
}

bool h264Annexb(const uint8_t* data, size_t size) {
    bool sawSlice = false;
    size_t at = afterStartCode(data, size, 0);
    if (at >= size) return false;
    while (at < size) {
        // A unit's header byte decides most packets (a reference slice): no
        // need to find where that unit ends first.
        if (classify(data[at]) == Nal::Deciding) return false;
        const size_t next = afterStartCode(data, size, at);
        // The unit ends where the next start code (with its leading zeros) begins.
        size_t end = next == size ? size : next - 3;
        while (end > at && data[end - 1] == 0 && next != size) --end;
        if (!take(data + at, end - at, sawSlice)) return false;
        at = next;
    }
    return sawSlice;
}

bool mpeg4BVop(const uint8_t* data, size_t size) {
    const size_t at = afterStartCode(data, size, 0);
    // One start code, a VOP's, and its two bits of vop_coding_type saying B.
    if (at + 1 >= size || data[at] != 0xB6 || (data[at + 1] >> 6) != 2) return false;
    return afterStartCode(data, size, at) == size;
}

}  // namespace

bool disposablePacket(PacketCodec codec, const uint8_t* data, size_t size, int lengthSize) {
    if (data == nullptr || size == 0) return false;
    switch (codec) {
        case PacketCodec::H264Annexb:
            return h264Annexb(data, size);
        case PacketCodec::H264Sized:
            return h264Sized(data, size, lengthSize);
        case PacketCodec::Mpeg4Part2:
            return mpeg4BVop(data, size);
        case PacketCodec::Other:
            break;
    }
    return false;
}
