#include "encode/c_array_writer.h"

#include <string>

namespace {

constexpr int kBytesPerLine = 16;

std::string define(const std::string& prefix, const char* what, uint32_t value) {
    return "#define " + prefix + "_" + what + " " + std::to_string(value) + "u\n";
}

std::string guardOf(const OutputFile& file) {
    return "GLYPHEX_" + cConstantPrefix(file.cArray.name) + "_H";
}

}  // namespace

std::string cConstantPrefix(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

std::string namedCHead(const OutputFile& file) {
    const CArrayStyle& style = file.cArray;
    const std::string prefix = cConstantPrefix(style.name);
    std::string head;
    // An appended array starts on a line of its own after whatever the file ends with.
    if (file.append) head += "\n";
    head += "/* " + style.name + ": " + std::to_string(file.frameWidth) + "x" +
            std::to_string(file.frameHeight) + " frames" +
            (file.ruleCode.empty() ? "" : ", rule " + file.ruleCode) + ", written by Glyphex */\n";
    if (style.header) head += "#ifndef " + guardOf(file) + "\n#define " + guardOf(file) + "\n";
    head += "#include <stdint.h>\n";
    if (style.progmem) {
        // AVR keeps constants in RAM unless told otherwise; anywhere else the
        // word means nothing.
        head +=
            "#if defined(__AVR__)\n#include <avr/pgmspace.h>\n#elif !defined(PROGMEM)\n"
            "#define PROGMEM\n#endif\n";
    }
    head += define(prefix, "WIDTH", file.frameWidth);
    head += define(prefix, "HEIGHT", file.frameHeight);
    head += define(prefix, "FRAME_BYTES", file.frameBytes);
    head += define(prefix, "FRAME_MS", file.frameMs);
    // A header may be included by several files; each gets its own copy.
    head += style.header ? "static const uint8_t " : "const uint8_t ";
    head += style.name;
    head += style.layout == CLayout::Frames ? "[][" + prefix + "_FRAME_BYTES]" : "[]";
    if (style.progmem) head += " PROGMEM";
    head += " = {\n";
    return head;
}

std::string namedCFrameBlock(const OutputFile& file, const uint8_t* bytes, size_t n,
                             uint32_t frameNumber) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const bool rows = file.cArray.layout == CLayout::Frames;
    const std::string indent = rows ? "\t\t" : "\t";
    std::string block = rows ? "\t{ /* frame " : "\t/* frame ";
    block += std::to_string(frameNumber) + (rows ? " */\n" : " */\n");
    block.reserve(block.size() + 6 * n + 4 * (n / kBytesPerLine) + 8);
    for (size_t i = 0; i < n; ++i) {
        if (i % kBytesPerLine == 0) block += indent;
        block += "0x";
        block += kHex[bytes[i] >> 4];
        block += kHex[bytes[i] & 0x0F];
        block += ',';
        block += (i + 1) % kBytesPerLine == 0 || i + 1 == n ? '\n' : ' ';
    }
    if (rows) block += "\t},\n";
    return block;
}

std::string namedCTail(const OutputFile& file, uint32_t frameCount) {
    std::string tail = "};\n";
    tail += define(cConstantPrefix(file.cArray.name), "FRAME_COUNT", frameCount);
    if (file.cArray.header) tail += "#endif /* " + guardOf(file) + " */\n";
    return tail;
}
