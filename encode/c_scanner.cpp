#include "encode/c_scanner.h"

#include <limits>

namespace {

bool isNewline(char c) { return c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
bool isIdentChar(char c) { return isIdentStart(c) || isDigit(c); }

int digitValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// u or U at most once, and l, L, ll or LL at most once, in either order.
bool isIntegerSuffix(std::string_view s) {
    bool unsignedSeen = false, longSeen = false;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if ((c == 'u' || c == 'U') && !unsignedSeen) {
            unsignedSeen = true;
            ++i;
        } else if ((c == 'l' || c == 'L') && !longSeen) {
            longSeen = true;
            i += i + 1 < s.size() && s[i + 1] == c ? 2 : 1;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

void CScanner::skipBlanks() {
    while (at_ < text_.size()) {
        const char c = text_[at_];
        if (c == ' ' || c == '\t' || c == '\v' || c == '\f') {
            ++at_;
        } else if (isNewline(c)) {
            lineStart_ = true;
            ++at_;
        } else if (c == '\\' && at_ + 1 < text_.size() && isNewline(text_[at_ + 1])) {
            // A backslash before the line end joins the lines: a #define goes on.
            at_ += text_.compare(at_ + 1, 2, "\r\n") == 0 ? 3 : 2;
        } else {
            return;
        }
    }
}

CToken CScanner::next() {
    skipBlanks();
    CToken token;
    token.startsLine = lineStart_;
    if (at_ >= text_.size()) return token;
    const size_t start = at_;
    const char c = text_[at_];
    const char after = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
    if (c == '/' && after == '*') {
        const size_t close = text_.find("*/", at_ + 2);
        at_ = close == std::string_view::npos ? text_.size() : close + 2;
        token.kind = CToken::Kind::Comment;
    } else if (c == '/' && after == '/') {
        while (at_ < text_.size() && !isNewline(text_[at_])) ++at_;
        token.kind = CToken::Kind::Comment;
    } else if (isIdentStart(c)) {
        while (at_ < text_.size() && isIdentChar(text_[at_])) ++at_;
        token.kind = CToken::Kind::Identifier;
    } else if (isDigit(c) || (c == '.' && isDigit(after))) {
        // C's preprocessing number: digits, letters, dots, and a sign after an
        // exponent's e or p, so "0x1e+2" or "1.5f" stays one token.
        ++at_;
        while (at_ < text_.size()) {
            const char d = text_[at_];
            const char before = text_[at_ - 1];
            const bool sign = (d == '+' || d == '-') &&
                              (before == 'e' || before == 'E' || before == 'p' || before == 'P');
            if (!isIdentChar(d) && d != '.' && !sign) break;
            ++at_;
        }
        token.kind = CToken::Kind::Number;
    } else if (c == '"' || c == '\'') {
        // A literal ends at its closing quote, or unclosed at the line's end.
        ++at_;
        while (at_ < text_.size() && !isNewline(text_[at_])) {
            const char d = text_[at_++];
            if (d == c) break;
            if (d == '\\' && at_ < text_.size()) ++at_;
        }
        token.kind = CToken::Kind::Literal;
    } else {
        ++at_;
        token.kind = CToken::Kind::Punct;
    }
    // A comment is a blank: whatever follows it on the line may still open one.
    if (token.kind != CToken::Kind::Comment) lineStart_ = false;
    token.text = text_.substr(start, at_ - start);
    return token;
}

std::optional<uint64_t> cIntegerValue(std::string_view token) {
    if (token.empty() || !isDigit(token[0])) return std::nullopt;
    unsigned base = 10;
    size_t i = 0;
    if (token.size() > 1 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        base = 16;
        i = 2;
    } else if (token[0] == '0') {
        base = 8;
    }
    const size_t digitsStart = i;
    uint64_t value = 0;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (; i < token.size(); ++i) {
        const unsigned d = static_cast<unsigned>(digitValue(token[i]));
        if (d >= base) break;
        if (value > (kMax - d) / base) return std::nullopt;
        value = value * base + d;
    }
    if (i == digitsStart || !isIntegerSuffix(token.substr(i))) return std::nullopt;
    return value;
}
