#include "core/append_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "core/output_form.h"
#include "encode/modulo_rule.h"

AppendCheck checkAppendTarget(const std::string& path, const ConversionSettings& s) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return {};
    const auto size = static_cast<uintmax_t>(st.st_size);
    switch (dataFormatOf(outputFormOf(s).type)) {
        case DataFormat::CArray: {
            // Our plain array ends with "};"; a named one with its frame count
            // (and, in a header, the guard's #endif).
            static const std::regex namedEnd(
                R"(\};\n#define [A-Za-z_][A-Za-z0-9_]*_FRAME_COUNT [0-9]+u?\n(#endif /\* [A-Za-z0-9_]+ \*/\n)?$)");
            constexpr uintmax_t kLookBack = 512;
            const uintmax_t n = std::min(size, kLookBack);
            std::string last(n, '\0');
            std::ifstream file(path, std::ios::binary);
            file.seekg(static_cast<std::streamoff>(size - n));
            const bool read =
                static_cast<bool>(file.read(last.data(), static_cast<std::streamsize>(n)));
            const bool plain = last.size() >= 4 && last.compare(last.size() - 4, 4, "\r\n};") == 0;
            if (!read || (!plain && !std::regex_search(last, namedEnd)))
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
