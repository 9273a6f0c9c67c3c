/*
 * Cuts C text into tokens through a sliding buffer: peek looks a few characters ahead and calls
 * refill when the buffer runs short, take moves a character into the token's text, and skip drops
 * one. next passes the blanks first, picks the token's kind from its first one or two characters,
 * then takes until that kind ends. The text it returns points into token_, which the following
 * call clears, so a caller copies what it wants to keep. cIntegerValue stands apart and evaluates
 * a token's text.
 */
#include "encode/c_scanner.h"

#include <algorithm>
#include <cstring>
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
    // Above every base in use, so the d >= base test in cIntegerValue stops at a character that is
    // no digit.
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
            // A pair counts only in one case: "lL" takes the l alone, then fails at the L because
            // longSeen is set.
            i += i + 1 < s.size() && s[i + 1] == c ? 2 : 1;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

size_t CTextView::read(char* buffer, size_t size) {
    const size_t n = std::min(size, text_.size() - at_);
    std::memcpy(buffer, text_.data() + at_, n);
    at_ += n;
    return n;
}

CScanner::CScanner(CTextSource& source) : source_(source), buffer_(size_t{64} << 10) {}

// source_ refers to own_ inside this same object, so a copied scanner would go on reading through
// the first one. own_ is only a view: the text must outlive the scanner.
CScanner::CScanner(std::string_view text) : own_(text), source_(own_), buffer_(size_t{64} << 10) {}

int CScanner::refill(size_t ahead) {
    // Keep what is left and fill the rest of the buffer behind it.
    std::memmove(buffer_.data(), buffer_.data() + at_, end_ - at_);
    // From here the next unread character is at index 0. When the source ends early, what is left
    // stays readable: with one character left, peek(1) gives -1 and peek() still gives that
    // character.
    end_ -= at_;
    at_ = 0;
    while (end_ <= ahead) {
        const size_t n = source_.read(buffer_.data() + end_, buffer_.size() - end_);
        if (n == 0) return -1;
        end_ += n;
    }
    // Unsigned, so that a byte 0xFF comes back as 255 and not as the -1 that means the end.
    return static_cast<unsigned char>(buffer_[ahead]);
}

void CScanner::skipBlanks() {
    for (int c = peek(); c >= 0; c = peek()) {
        if (c == ' ' || c == '\t' || c == '\v' || c == '\f') {
            skip();
        } else if (isNewline(char(c))) {
            lineStart_ = true;
            skip();
        } else if (c == '\\' && peek(1) >= 0 && isNewline(char(peek(1)))) {
            // A backslash before the line end joins the lines: a #define goes on.
            const bool crlf = peek(1) == '\r' && peek(2) == '\n';
            // lineStart_ is left as it was, since a joined line is no new line.
            skip();
            skip();
            if (crlf) skip();
        } else {
            return;
        }
    }
}

CToken CScanner::next() {
    skipBlanks();
    CToken token;
    token.startsLine = lineStart_;
    token_.clear();
    cut_ = false;
    const int c = peek();
    if (c < 0) return token;
    const int after = peek(1);
    const auto isChar = [](int v, bool (*test)(char)) { return v >= 0 && test(char(v)); };
    if (c == '/' && after == '*') {
        take();
        take();
        for (int d = peek(); d >= 0; d = peek()) {
            if (d == '*' && peek(1) == '/') {
                take();
                take();
                break;
            }
            take();
        }
        token.kind = CToken::Kind::Comment;
    } else if (c == '/' && after == '/') {
        while (peek() >= 0 && !isNewline(char(peek()))) take();
        // The newline stays unread for skipBlanks, which sets lineStart_ on it.
        token.kind = CToken::Kind::Comment;
    } else if (isIdentStart(char(c))) {
        while (isChar(peek(), isIdentChar)) take();
        token.kind = CToken::Kind::Identifier;
    } else if (isDigit(char(c)) || (c == '.' && isChar(after, isDigit))) {
        // C's preprocessing number: digits, letters, dots, and a sign after an
        // exponent's e or p, so "0x1e+2" or "1.5f" stays one token.
        char before = char(c);
        take();
        for (int d = peek(); d >= 0; d = peek()) {
            const bool sign = (d == '+' || d == '-') &&
                              (before == 'e' || before == 'E' || before == 'p' || before == 'P');
            if (!isIdentChar(char(d)) && d != '.' && !sign) break;
            before = char(d);
            take();
        }
        token.kind = CToken::Kind::Number;
    } else if (c == '"' || c == '\'') {
        // A literal ends at its closing quote, or unclosed at the line's end.
        take();
        for (int d = peek(); d >= 0 && !isNewline(char(d)); d = peek()) {
            take();
            if (d == c) break;
            // The character after a backslash goes along untested, so an escaped quote does not
            // end the literal.
            if (d == '\\' && peek() >= 0) take();
        }
        token.kind = CToken::Kind::Literal;
    } else {
        // One character a token: "==" comes out as two.
        take();
        token.kind = CToken::Kind::Punct;
    }
    // A comment is a blank: whatever follows it on the line may still open one.
    if (token.kind != CToken::Kind::Comment) lineStart_ = false;
    token.text = token_;
    token.cut = cut_;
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
        // The leading 0 is read as a digit itself, so "0" gives 0, while "08" stops at the 8 and
        // fails as a suffix.
        base = 8;
    }
    const size_t digitsStart = i;
    uint64_t value = 0;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (; i < token.size(); ++i) {
        const unsigned d = static_cast<unsigned>(digitValue(token[i]));
        if (d >= base) break;
        // Tests before multiplying, as the product could wrap. In decimal, 1844674407370955161 may
        // still take a 5, which gives the 64-bit maximum, but not a 6.
        if (value > (kMax - d) / base) return std::nullopt;
        value = value * base + d;
    }
    // "0x" without digits fails the first test, "1.5" the second, as ".5" is no suffix.
    if (i == digitsStart || !isIntegerSuffix(token.substr(i))) return std::nullopt;
    return value;
}
