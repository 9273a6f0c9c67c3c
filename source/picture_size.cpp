#include "source/picture_size.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "source/source_path.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

using Bytes = std::vector<uint8_t>;

// These readers check no bounds: the caller makes sure the bytes are there.
uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }
uint32_t le16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t le24(const uint8_t* p) { return uint32_t(p[2]) << 16 | le16(p); }
uint32_t le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | le24(p); }

// Up to count bytes at offset; fewer at the file's end.
Bytes readAt(std::ifstream& in, uint64_t offset, size_t count) {
    Bytes bytes(count);
    // An earlier short read leaves the stream failed, and seekg does nothing on a failed stream.
    in.clear();
    in.seekg(std::streamoff(offset));
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(count));
    // After a short read the stream tests false and gcount holds what arrived, 0 when the seek
    // itself failed.
    bytes.resize(in ? count : size_t(std::max<std::streamsize>(0, in.gcount())));
    return bytes;
}

bool startsWith(const Bytes& b, const char* signature, size_t at = 0) {
    const size_t n = std::strlen(signature);
    return b.size() >= at + n && std::memcmp(b.data() + at, signature, n) == 0;
}

// The frame header (SOF) of a JPEG, markers walked by their lengths: the
// metadata before it (EXIF, ICC) may run to megabytes.
std::optional<DeclaredSize> jpegSize(std::ifstream& in) {
    // Past the two-byte start marker, which the caller has matched.
    uint64_t at = 2;
    for (int markers = 0; markers < 4096; ++markers) {
        Bytes head = readAt(in, at, 2);
        // Fill bytes may pad a marker.
        while (head.size() == 2 && head[0] == 0xFF && head[1] == 0xFF) head = readAt(in, ++at, 2);
        if (head.size() < 2 || head[0] != 0xFF) return std::nullopt;
        const uint8_t marker = head[1];
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;  // no length follows
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame header before
        // Length (2 bytes), sample precision (1), height (2), width (2): height comes first, hence
        // offsets 3 and 5.
        const Bytes segment = readAt(in, at + 2, 7);
        if (segment.size() < 7) return std::nullopt;
        // C4, C8 and CC lie inside the range but mark tables or a reserved code, not a frame.
        const bool frameHeader =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) return DeclaredSize{be16(segment.data() + 5), be16(segment.data() + 3)};
        // The length counts its own two bytes but not the marker's: a segment of length 16 at
        // offset 2 puts the next marker at 20.
        at += 2 + be16(segment.data());
    }
    return std::nullopt;
}

std::optional<DeclaredSize> webpSize(const Bytes& b) {
    // The furthest field read below ends at byte 29.
    if (b.size() < 30) return std::nullopt;
    // Stored less one: bytes 7F 07 00 are 1919, a side of 1920.
    if (startsWith(b, "VP8X", 12)) return DeclaredSize{le24(&b[24]) + 1, le24(&b[27]) + 1};
    if (startsWith(b, "VP8L", 12) && b[20] == 0x2F) {
        // Two 14-bit fields, each less one, width in the low bits.
        const uint32_t bits = le32(&b[21]);
        return DeclaredSize{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
    }
    // The top two bits of each side are a scaling hint, so they are masked off.
    if (startsWith(b, "VP8 ", 12)) return DeclaredSize{le16(&b[26]) & 0x3FFF, le16(&b[28]) & 0x3FFF};
    return std::nullopt;
}

std::optional<DeclaredSize> headerSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const Bytes b = readAt(in, 0, 32);
    if (startsWith(b, "\x89PNG\r\n\x1a\n") && startsWith(b, "IHDR", 12) && b.size() >= 24)
        return DeclaredSize{be32(&b[16]), be32(&b[20])};
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return jpegSize(in);
    if ((startsWith(b, "GIF87a") || startsWith(b, "GIF89a")) && b.size() >= 10)
        return DeclaredSize{le16(&b[6]), le16(&b[8])};
    if (startsWith(b, "BM") && b.size() >= 26) {
        // The 12-byte header has 16-bit sides; the later ones have 32-bit sides.
        if (le32(&b[14]) == 12) return DeclaredSize{le16(&b[18]), le16(&b[20])};
        const auto height = int32_t(le32(&b[22]));  // negative: rows from the top
        // Widened before negating, since the lowest int32_t has no positive counterpart in 32
        // bits.
        return DeclaredSize{le32(&b[18]), uint32_t(height < 0 ? -int64_t(height) : height)};
    }
    if (startsWith(b, "RIFF") && startsWith(b, "WEBP", 8)) return webpSize(b);
    return std::nullopt;
}

// What the container's header says of its first video stream, before any
// frame is decoded (avformat_find_stream_info would decode some).
std::optional<DeclaredSize> containerSize(const std::string& local) {
    AVFormatContext* container = nullptr;
    // A failed open frees the context itself, so there is nothing to close.
    if (avformat_open_input(&container, local.c_str(), nullptr, nullptr) < 0)
        return std::nullopt;
    std::optional<DeclaredSize> size;
    for (unsigned i = 0; i < container->nb_streams; ++i) {
        const AVCodecParameters* par = container->streams[i]->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_VIDEO) continue;
        if (par->width > 0 && par->height > 0)
            size = DeclaredSize{uint32_t(par->width), uint32_t(par->height)};
        // The first video stream decides, even when it states no size.
        break;
    }
    avformat_close_input(&container);
    return size;
}

}  // namespace

std::optional<DeclaredSize> declaredSize(const std::string& path) {
    // Only a file or a block device: a named pipe would be read away, or wait.
    const std::string local = localSourcePath(path);
    if (local.empty()) return std::nullopt;
    // A sequence's pictures are held to the limit by its first.
    const std::string first = firstSequencePicture(path);
    // Only the header is read from the sequence's first picture; the fallback opens the resolved
    // path.
    if (auto size = headerSize(first.empty() ? local : first)) return size;
    return containerSize(local);
}

Result<void> checkPictureSize(const std::string& path) {
    const std::optional<DeclaredSize> size = declaredSize(path);
    if (!size || size->pixels() <= kMaxSourcePixels) return {};
    Problem large(ProblemCode::PictureTooLarge, path);
    large.width = size->width;
    large.height = size->height;
    large.limit = kMaxSourcePixels;
    return large;
}
