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

std::string guardOf(const OutputFile& file) { return cHeaderGuard(file.cArray.name); }

}  // namespace

std::string cHeaderGuard(const std::string& name) {
    return "GLYPHEX_" + cConstantPrefix(name) + "_H";
}

void appendCHexLines(std::string& text, const uint8_t* bytes, size_t n, const char* indent) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    text.reserve(text.size() + 6 * n + 4 * (n / kBytesPerLine) + 8);
    for (size_t i = 0; i < n; ++i) {
        if (i % kBytesPerLine == 0) text += indent;
        text += "0x";
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
        text += ',';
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
    const size_t at = head.find(frames);
    if (at != std::string::npos) head.replace(at, frames.size(), " frames as a compressed stream");
    const std::string prefix = cConstantPrefix(file.cArray.name);
    const size_t array = head.find(file.cArray.header ? "static const uint8_t " : "const uint8_t ");
    head.insert(array, define(prefix, "SIZE", static_cast<uint32_t>(n)) +
                           define(prefix, "FRAME_COUNT", frameCount));
    return head;
}

void appendCStreamLines(std::string& text, const uint8_t* bytes, size_t n) {
    appendCHexLines(text, bytes, n, "\t");
}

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

std::string cNameProblem(const std::string& name) {
    const auto word = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    };
    if (name.empty() || name.size() > 63 || (name[0] >= '0' && name[0] <= '9') ||
        !std::all_of(name.begin(), name.end(), word))
        return "it must be letters, digits and _, not starting with a digit, at most 63 long";
    // Reserved for the implementation in both languages.
    if (name.find("__") != std::string::npos) return "names with __ are reserved to the compiler";
    if (name.size() > 1 && name[0] == '_' && std::isupper(static_cast<unsigned char>(name[1])))
        return "names of _ and a capital are reserved to the compiler";
    static const char* const kKeywords[] = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
        "case", "catch", "char", "char16_t", "char32_t", "char8_t", "class", "compl", "concept",
        "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
        "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast",
        "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
        "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
        "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
        "reinterpret_cast", "requires", "restrict", "return", "short", "signed", "sizeof", "static",
        "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
        "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
        "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"};
    for (const char* k : kKeywords)
        if (name == k) return "it is a keyword of C or C++";
    // Names the written file itself uses.
    for (const char* taken : {"uint8_t", "PROGMEM", "main"})
        if (name == taken) return "the written file uses it itself";
    return {};
}

bool isUsableCName(const std::string& name) { return cNameProblem(name).empty(); }

std::string cNameFromPath(const std::string& path) {
    const std::string stem = std::filesystem::path(path).stem().string();
    std::string name;
    for (const char c : stem) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_';
        const char next = word ? c : '_';
        // "__" is reserved; a run of separators becomes one.
        if (next == '_' && !name.empty() && name.back() == '_') continue;
        name += next;
    }
    while (!name.empty() && name.front() == '_') name.erase(0, 1);
    if (name.size() > 48) name.resize(48);
    while (!name.empty() && name.back() == '_') name.pop_back();
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) name = "frames_" + name;
    if (name.back() == '_') name.pop_back();
    if (!isUsableCName(name)) name += "_frames";
    return name;
}
