#include "core/append_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string_view>

#include "core/output_form.h"
#include "encode/modulo_rule.h"

namespace {

bool identifierChars(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Cuts `suffix` off `s` when s ends with it.
bool cutSuffix(std::string_view& s, std::string_view suffix) {
    if (!s.ends_with(suffix)) return false;
    s.remove_suffix(suffix.size());
    return true;
}

// Whether text ends as a named array does: "};", then
// "#define NAME_FRAME_COUNT 12u" (the u optional), then in a header the
// guard's "#endif /* GUARD */", each line ending with "\n".
bool endsAsNamedArray(std::string_view text) {
    if (cutSuffix(text, " */\n")) {
        const size_t start = text.rfind('\n') + 1;  // npos + 1: from the start
        std::string_view guard = text.substr(start);
        if (!guard.starts_with("#endif /* ")) return false;
        guard.remove_prefix(10);
        if (guard.empty() || !identifierChars(guard)) return false;
        text = text.substr(0, start);
    }
    if (!cutSuffix(text, "\n")) return false;
    const size_t start = text.rfind('\n') + 1;
    std::string_view define = text.substr(start);
    if (!define.starts_with("#define ")) return false;
    define.remove_prefix(8);
    const size_t space = define.find(' ');
    if (space == std::string_view::npos) return false;
    const std::string_view name = define.substr(0, space);
    std::string_view count = define.substr(space + 1);
    cutSuffix(count, "u");
    constexpr std::string_view kCount = "_FRAME_COUNT";
    if (name.size() <= kCount.size() || !name.ends_with(kCount) || !identifierChars(name) ||
        (name[0] >= '0' && name[0] <= '9') || count.empty() ||
        !std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return text.substr(0, start).ends_with("};\n");
}

}  // namespace

AppendCheck checkAppendTarget(const std::string& path, const ConversionSettings& s) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return {};
    const auto size = static_cast<uintmax_t>(st.st_size);
    switch (dataFormatOf(outputFormOf(s).type)) {
        case DataFormat::CArray: {
            // Our plain array ends with "};"; a named one with its frame count
            // (and, in a header, the guard's #endif).
            constexpr uintmax_t kLookBack = 512;
            const uintmax_t n = std::min(size, kLookBack);
            std::string last(n, '\0');
            std::ifstream file(path, std::ios::binary);
            file.seekg(static_cast<std::streamoff>(size - n));
            const bool read =
                static_cast<bool>(file.read(last.data(), static_cast<std::streamsize>(n)));
            const bool plain = last.size() >= 4 && last.compare(last.size() - 4, 4, "\r\n};") == 0;
            if (!read || (!plain && !endsAsNamedArray(last)))
                return {AppendRefusal::NotCArray, size, 0};
            return {};
        }
        case DataFormat::Raw: {
            const uint32_t frame =
                packedSize(s.params.outWidth, s.params.outHeight, s.params.scanMode);
            if (frame != 0 && size % frame != 0)
                return {AppendRefusal::NotWholeFrames, size, frame};
            return {};
        }
        case DataFormat::Stream:
            return {AppendRefusal::Stream, size, 0};
        default:  // picture files: a run never appends to them
            break;
    }
    return {};
}
