/*
 * Encodes an 8-bit frame as the bytes of a BMP or the text of an XBM, and builds and recognises
 * the numbered file names such pictures go under. Both encoders read a pixel the same way, 0 as
 * black and anything else as white, but pack it in opposite bit orders. The naming and the
 * recognising split the output path with one shared helper, so the names given for numbers from 1
 * up are the ones taken back. No file is opened here.
 */
#include "encode/picture_files.h"

#include <cstdio>
#include <utility>

namespace {

// Low byte first, as BMP fields are stored: 62 in 4 bytes goes out as 3E 00 00 00. bytes may be 4
// at most, since a longer shift of a uint32_t is undefined.
void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> bmpBytes(const cv::Mat& frame) {
    const uint32_t W = static_cast<uint32_t>(frame.cols), H = static_cast<uint32_t>(frame.rows);
    // A width of 130 takes 161 / 32 = 5 words, so 20 bytes, though 17 would hold its pixels.
    const uint32_t stride = (W + 31) / 32 * 4;  // rows padded to 4 bytes
    const uint32_t offset = 14 + 40 + 8;
    std::vector<uint8_t> out{'B', 'M'};
    out.reserve(offset + stride * H);
    put(out, offset + stride * H, 4);
    put(out, 0, 4);
    put(out, offset, 4);
    put(out, 40, 4);  // BITMAPINFOHEADER
    put(out, W, 4);
    put(out, H, 4);  // positive: bottom-up rows
    put(out, 1, 2);
    put(out, 1, 2);  // bits per pixel
    put(out, 0, 4);  // no compression
    put(out, stride * H, 4);
    put(out, 2835, 4);  // 72 dpi
    put(out, 2835, 4);
    put(out, 2, 4);
    put(out, 2, 4);
    put(out, 0x00000000, 4);  // palette: black, white
    put(out, 0x00FFFFFF, 4);
    for (uint32_t r = 0; r < H; ++r) {
        // The file starts with the bottom row, so r = 0 reads row H - 1.
        const uint8_t* row = frame.ptr<uint8_t>(static_cast<int>(H - 1 - r));
        std::vector<uint8_t> bits(stride, 0);
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        for (uint32_t x = 0; x < W; ++x)
            if (row[x] != 0) bits[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), bits.begin(), bits.end());
    }
    return out;
}

std::string xbmText(const cv::Mat& frame, const std::string& name) {
    const int W = frame.cols, H = frame.rows;
    std::string text = "#define " + name + "_width " + std::to_string(W) + "\n#define " + name +
                       "_height " + std::to_string(H) + "\nstatic unsigned char " + name +
                       "_bits[] = {";
    const int stride = (W + 7) / 8;
    const long total = static_cast<long>(stride) * H;
    long written = 0;
    char hex[8];
    for (int r = 0; r < H; ++r) {
        const uint8_t* row = frame.ptr<uint8_t>(r);
        for (int b = 0; b < stride; ++b) {
            unsigned bits = 0;
            // The second test stops at the row's end: at a width of 10 the second byte reads two
            // pixels and its upper six bits stay 0.
            for (int i = 0; i < 8 && b * 8 + i < W; ++i)
                if (row[b * 8 + i] == 0) bits |= 1u << i;
            // Twelve to a line, as X11 writes them.
            text += written % 12 == 0 ? "\n   " : " ";
            std::snprintf(hex, sizeof hex, "0x%02x", bits);
            text += hex;
            text += ++written < total ? "," : "";
        }
    }
    text += "};\n";
    return text;
}

namespace {

// What comes before a picture's number, and after it.
std::pair<std::string, std::string> aroundNumber(const std::string& path,
                                                 const std::string& extension) {
    // A dot counts only after the last slash, so "clips.v2/out" has no extension.
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return hasExt ? std::pair{path.substr(0, dot) + "_", path.substr(dot)}
                  : std::pair{path + "_", "." + extension};
}

std::string fourDigits(uint32_t number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04u", number);
    return digits;
}

}  // namespace

std::string numberedPath(const std::string& path, uint32_t number, const std::string& extension) {
    const auto [before, after] = aroundNumber(path, extension);
    return before + fourDigits(number) + after;
}

std::optional<uint32_t> numberedPictureOf(const std::string& path, const std::string& name,
                                          const std::string& extension) {
    const size_t slash = path.rfind('/');
    const auto [before, after] =
        aroundNumber(slash == std::string::npos ? path : path.substr(slash + 1), extension);
    // Equal sizes are refused too: at least one digit must be left, and the subtraction below
    // cannot wrap.
    if (name.size() <= before.size() + after.size() || name.compare(0, before.size(), before) != 0 ||
        name.compare(name.size() - after.size(), after.size(), after) != 0)
        return std::nullopt;
    const std::string digits = name.substr(before.size(), name.size() - before.size() - after.size());
    // Ten digits are enough for UINT32_MAX and keep stoull from throwing.
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const uint64_t number = std::stoull(digits);
    // Only the spelling a run gives the number: out_00001.bmp is not ours.
    if (number == 0 || number > UINT32_MAX || fourDigits(uint32_t(number)) != digits)
        return std::nullopt;
    return static_cast<uint32_t>(number);
}
