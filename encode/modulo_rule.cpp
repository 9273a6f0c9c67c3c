/*
 * Turns a ModuloRule into its 13-character code and back, and works out how many bytes a packed
 * frame takes. Both directions share the tables below, where an entry's position is the numeric
 * value of its field, so their order has to follow the enums.
 */
#include "encode/modulo_rule.h"

#include "types/ascii_case.h"

#include <array>

namespace {

constexpr std::array<const char*, 4> kModeCodes{"MHBH-", "MVBV-", "MHBV-", "MVBH-"};
constexpr std::array<const char*, 4> kDirectionCodes{"LURD-", "RULD-", "LDRU-", "RDLU-"};
constexpr std::array<const char*, 2> kBitCodes{"L-", "M-"};
constexpr std::array<const char*, 2> kPixelCodes{"N", "I"};

template <size_t N>
const char* pick(const std::array<const char*, N>& codes, int32_t value) {
    // A negative value fails the first test, before the cast to size_t could turn it into a huge
    // index.
    return value >= 0 && static_cast<size_t>(value) < N ? codes[value] : codes[0];
}

template <size_t N, typename Field>
bool find(const std::array<const char*, N>& codes, const std::string& part, Field& value) {
    for (size_t i = 0; i < N; ++i) {
        if (part == codes[i]) {
            value = static_cast<Field>(i);
            return true;
        }
    }
    return false;
}

uint32_t roundUpTo8(uint32_t v) { return (v & 7u) ? (v & ~7u) + 8u : v; }

}  // namespace

std::string ruleCode(const ModuloRule& rule) {
    std::string code = pick(kModeCodes, rule.scanMode);
    code += pick(kDirectionCodes, rule.scanDirection);
    code += pick(kBitCodes, rule.bitOrder);
    code += pick(kPixelCodes, rule.pixelOrder);
    return code;
}

bool parseRuleCode(const std::string& code, ModuloRule& rule) {
    if (code.size() != 13) return false;
    // Fields are read into a local, so a code that fails halfway, such as MHBH-LURD-X-N, leaves
    // the caller's rule untouched.
    ModuloRule parsed;
    if (!find(kModeCodes, code.substr(0, 5), parsed.scanMode) ||
        !find(kDirectionCodes, code.substr(5, 5), parsed.scanDirection) ||
        !find(kBitCodes, code.substr(10, 2), parsed.bitOrder) ||
        !find(kPixelCodes, code.substr(12, 1), parsed.pixelOrder)) {
        return false;
    }
    rule = parsed;
    return true;
}

bool parseRuleCodeAnyCase(const std::string& code, ModuloRule& rule) {
    return parseRuleCode(upperAscii(code), rule);
}

uint32_t packedSize(uint32_t width, uint32_t height, int32_t scanMode) {
    // A 10x3 frame takes 8 * 10 / 8 = 10 bytes here, against 16 * 3 / 8 = 6 when bytes run along
    // the rows.
    if (scanMode == MVBV || scanMode == MHBV) return roundUpTo8(height) * width / 8u;
    return roundUpTo8(width) * height / 8u;
}
