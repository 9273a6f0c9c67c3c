#include "encode/c_array_reader.h"

#include <cctype>
#include <regex>

#include "encode/c_array_writer.h"

namespace {

// The text with comments blanked out (kept as spaces so offsets stay), and
// preprocessor lines taken out; the #defines are read first.
std::string codeOnly(const std::string& text) {
    std::string code = text;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code.compare(i, 2, "/*") == 0) {
            const size_t end = code.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? code.size() : end + 2;
            for (size_t j = i; j < stop; ++j) code[j] = ' ';
            i = stop - 1;
        } else if (code.compare(i, 2, "//") == 0 ||
                   (code[i] == '#' && (i == 0 || code[i - 1] == '\n' || code[i - 1] == '\r'))) {
            for (; i < code.size() && code[i] != '\n'; ++i) code[i] = ' ';
        }
    }
    return code;
}

bool readValue(const std::string& token, uint8_t& value) {
    static const std::regex form("(0[xX][0-9A-Fa-f]+|[0-9]+)[uU]?");
    if (!std::regex_match(token, form)) return false;
    const unsigned long v = std::stoul(token, nullptr, 0);
    if (v > 255) return false;
    value = static_cast<uint8_t>(v);
    return true;
}

}  // namespace

std::vector<CArrayData> readCArrays(const std::string& text) {
    std::vector<CArrayData> arrays;
    const std::string code = codeOnly(text);
    // NAME [ ... ] ... = {  : the name right before the first bracket.
    static const std::regex start(R"(([A-Za-z_][A-Za-z0-9_]*)\s*\[[^=;{}]*=\s*\{)");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), start);
         it != std::sregex_iterator(); ++it) {
        CArrayData array;
        array.name = (*it)[1];
        size_t i = static_cast<size_t>(it->position() + it->length());
        int depth = 1;
        bool good = true;
        std::string token;
        auto take = [&] {
            if (token.empty()) return;
            uint8_t v = 0;
            if (readValue(token, v)) {
                array.bytes.push_back(v);
            } else {
                good = false;
            }
            token.clear();
        };
        for (; i < code.size() && depth > 0; ++i) {
            const char c = code[i];
            if (c == '{') {
                ++depth;
            } else if (c == '}') {
                take();
                --depth;
            } else if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
                take();
            } else {
                token += c;
            }
        }
        if (!good || depth != 0 || array.bytes.empty()) continue;
        auto constant = [&](const char* what) -> std::optional<uint32_t> {
            const std::regex form("#define\\s+" + cConstantPrefix(array.name) + "_" + what +
                                  "\\s+([0-9]{1,9})");
            std::smatch m;
            if (!std::regex_search(text, m, form)) return std::nullopt;
            return static_cast<uint32_t>(std::stoul(m[1]));
        };
        array.frameMs = constant("FRAME_MS");
        array.width = constant("WIDTH");
        array.height = constant("HEIGHT");
        const std::regex rule("/\\* " + array.name + ": [^*]*rule ([A-Z]{4}-[A-Z]{4}-[LM]-[NI])");
        std::smatch m;
        if (std::regex_search(text, m, rule)) array.ruleCode = m[1];
        arrays.push_back(std::move(array));
    }
    return arrays;
}
