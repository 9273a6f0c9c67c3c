#include "encode/data_file.h"

#include <cstdio>

#include "encode/c_array_writer.h"

namespace {

// "const unsigned char LCDData[] = {" CR LF TAB: 36 bytes.
constexpr char kHead[] = "const unsigned char LCDData[] = {\r\n\t";
// CR LF "};", with no line break after it: 4 bytes.
constexpr char kTail[] = "\r\n};";

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringAsciiCase(const std::string& text, const char* lower) {
    size_t i = 0;
    for (; i < text.size() && lower[i] != '\0'; ++i) {
        if (lowerAscii(text[i]) != lower[i]) return false;
    }
    return i == text.size() && lower[i] == '\0';
}

// One step on the file: open, write every byte, close. A short write or a
// failed close (a full disk shows up only there, when the buffer is flushed)
// is a failure, so a step never reports a frame it did not fully store.
WriteResult writeStep(const std::string& path, const char* openMode, const void* data,
                      size_t size) {
    // On Linux the UTF-8 bytes of the path are the file name.
    std::FILE* file = std::fopen(path.c_str(), openMode);
    if (file == nullptr) return WriteResult::OpenFailed;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    const bool closed = std::fclose(file) == 0;
    return written && closed ? WriteResult::Ok : WriteResult::WriteFailed;
}

}  // namespace

DataFormat dataFormatOf(const std::string& outputType) {
    if (equalsIgnoringAsciiCase(outputType, "c")) return DataFormat::CArray;
    if (equalsIgnoringAsciiCase(outputType, "bmp")) return DataFormat::NoData;
    return DataFormat::Raw;
}

std::string cFrameBlock(const uint8_t* bytes, size_t n, uint32_t frameNumber) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    char label[32];
    const int labelSize = std::snprintf(label, sizeof label, "\r\n//frame %u\r\n\t", frameNumber);
    std::string block(label, static_cast<size_t>(labelSize));
    block.reserve(block.size() + 5 * n + 3 * (n / 30));
    for (size_t i = 1; i <= n; ++i) {
        const uint8_t b = bytes[i - 1];
        block += "0x";
        block += kHex[b >> 4];
        block += kHex[b & 0x0F];
        block += ',';
        // Line breaks count from the frame's first byte, never across frames.
        if (i % 30 == 0) block += "\r\n\t";
    }
    return block;
}

WriteResult writeDataHead(const OutputFile& file) {
    // Only a new conversion may empty the file; anything else keeps what it holds.
    const char* openMode = file.append ? "ab" : "wb";
    const bool cText = file.format == DataFormat::CArray;
    if (cText && file.cArray.named()) {
        const std::string head = namedCHead(file);
        return writeStep(file.path, openMode, head.data(), head.size());
    }
    return writeStep(file.path, openMode, kHead, cText ? sizeof kHead - 1 : 0);
}

WriteResult appendFrameData(const OutputFile& file, const uint8_t* bytes, size_t n,
                            uint32_t frameNumber) {
    switch (file.format) {
        case DataFormat::NoData:
            return WriteResult::Ok;
        case DataFormat::CArray: {
            const std::string block = file.cArray.named()
                                          ? namedCFrameBlock(file, bytes, n, frameNumber)
                                          : cFrameBlock(bytes, n, frameNumber);
            return writeStep(file.path, "ab", block.data(), block.size());
        }
        case DataFormat::Raw:
            break;
    }
    return writeStep(file.path, "ab", bytes, n);
}

WriteResult writeDataTail(const OutputFile& file, uint32_t frameCount) {
    if (file.format != DataFormat::CArray) return WriteResult::Ok;
    if (file.cArray.named()) {
        const std::string tail = namedCTail(file, frameCount);
        return writeStep(file.path, "ab", tail.data(), tail.size());
    }
    return writeStep(file.path, "ab", kTail, sizeof kTail - 1);
}
