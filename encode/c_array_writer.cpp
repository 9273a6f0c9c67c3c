/*
 * Builds the C text of a named byte array as strings and leaves the writing to the caller. Raw
 * frames come as a head, one block per frame and a tail; a compressed stream has its own head,
 * lines and tail, which namedCStream joins. The stream's head is made by editing the text of
 * namedCHead, so a change of wording there must keep the phrases it searches for. Head and tail
 * need the same OutputFile settings, since the tail closes the guard that the head opened.
 */
#include "encode/c_array_writer.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "types/ascii_case.h"

namespace {

constexpr int kBytesPerLine = 16;

std::string define(const std::string& prefix, const char* what, uint32_t value) {
    return "#define " + prefix + "_" + what + " " + std::to_string(value) + "u\n";
}

std::string guardOf(const OutputFile& file) { return cHeaderGuardOf(file); }

}  // namespace

std::string cHeaderGuardOf(const OutputFile& file) {
    // Only the file name enters the guard, so the same header written to another folder keeps its
    // guard.
    return cHeaderGuard(std::filesystem::path(file.path).filename().string(), file.cArray.name);
}

const char* cLitText(bool litOne) { return litOne ? "1 bits lit" : "1 bits dark"; }

void appendCHexLines(std::string& text, const uint8_t* bytes, size_t n, const char* indent) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // A byte takes six characters, as in "0xFF, ", and four more a line allow for the indent.
    text.reserve(text.size() + 6 * n + 4 * (n / kBytesPerLine) + 8);
    for (size_t i = 0; i < n; ++i) {
        if (i % kBytesPerLine == 0) text += indent;
        text += "0x";
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
        text += ',';
        // The count starts afresh on every call. With 18 bytes the line breaks come after the 16th
        // and the 18th, so the text always ends on a complete line.
        text += (i + 1) % kBytesPerLine == 0 || i + 1 == n ? '\n' : ' ';
    }
}

std::string cConstantPrefix(const std::string& name) { return upperAscii(name); }

std::string namedCHead(const OutputFile& file) {
    const CArrayStyle& style = file.cArray;
    const std::string prefix = cConstantPrefix(style.name);
    std::string head;
    // An appended array starts on a line of its own after whatever the file ends with.
    if (file.append) head += "\n";
    // Statements::readComment parses this wording back: the name, a colon and a space, then the
    // rule code and the lit text ahead of the next star.
    head += "/* " + style.name + ": " + std::to_string(file.frameWidth) + "x" +
            std::to_string(file.frameHeight) + " frames" +
            (file.ruleCode.empty() ? "" : ", rule " + file.ruleCode) + ", " + cLitText(file.litOne) +
            ", written by Glyphex */\n";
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
    // The row size refers to the FRAME_BYTES constant, which must therefore be defined above. The
    // first bound stays empty, and the compiler counts the rows.
    head += style.layout == CLayout::Frames ? "[][" + prefix + "_FRAME_BYTES]" : "[]";
    if (style.progmem) head += " PROGMEM";
    head += " = {\n";
    return head;
}

std::string namedCFrameBlock(const OutputFile& file, const uint8_t* bytes, size_t n,
                             uint32_t frameNumber) {
    // A two-dimensional array needs braces around each frame; in the flat layout a frame is marked
    // by its comment alone.
    const bool rows = file.cArray.layout == CLayout::Frames;
    std::string block = rows ? "\t{ /* frame " : "\t/* frame ";
    block += std::to_string(frameNumber) + (rows ? " */\n" : " */\n");
    appendCHexLines(block, bytes, n, rows ? "\t\t" : "\t");
    if (rows) block += "\t},\n";
    return block;
}

std::string namedCTail(const OutputFile& file, uint32_t frameCount) {
    std::string tail = "};\n";
    tail += define(cConstantPrefix(file.cArray.name), "FRAME_COUNT", frameCount);
    if (file.cArray.header) tail += "#endif /* " + guardOf(file) + " */\n";
    return tail;
}

std::string namedCStreamHead(const OutputFile& file, uint64_t n, uint32_t frameCount) {
    std::string head = namedCHead(file);
    // The head describes raw frames; a stream says so and states its size.
    const std::string frames = " frames";
    // After the name, which may hold the word itself (frames_2d).
    const size_t at = head.find(frames, head.find(file.cArray.name + ": "));
    // "84x48 frames" becomes "84x48 frames as a compressed stream".
    if (at != std::string::npos) head.replace(at, frames.size(), " frames as a compressed stream");
    const std::string prefix = cConstantPrefix(file.cArray.name);
    // The extra constants go right before the declaration. For a header the search has to include
    // the word static, or they would land between static and const.
    const size_t array = head.find(file.cArray.header ? "static const uint8_t " : "const uint8_t ");
    head.insert(array, define(prefix, "SIZE", static_cast<uint32_t>(n)) +
                           define(prefix, "FRAME_COUNT", frameCount));
    return head;
}

void appendCStreamLines(std::string& text, const uint8_t* bytes, size_t n) {
    appendCHexLines(text, bytes, n, "\t");
}

// Unlike namedCTail, this states no frame count, because the stream's head already did.
std::string namedCStreamTail(const OutputFile& file) {
    std::string text = "};\n";
    if (file.cArray.header) text += "#endif /* " + guardOf(file) + " */\n";
    return text;
}

std::string namedCStream(const OutputFile& file, const uint8_t* bytes, size_t n,
                         uint32_t frameCount) {
    std::string text = namedCStreamHead(file, n, frameCount);
    // One block of data with no frame label: frames are records of any size.
    appendCStreamLines(text, bytes, n);
    return text + namedCStreamTail(file);
}
