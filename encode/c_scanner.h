#pragma once
// Splits C text into the few kinds of token the array reader needs, one at a
// time, in a single pass without recursion or backtracking: no length of
// comment, name or number can exhaust the stack or take more than linear time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

struct CToken {
    enum class Kind { End, Comment, Identifier, Number, Literal, Punct };
    Kind kind = Kind::End;
    std::string_view text;  // the whole token; a comment with its /* */ or //
    // Only blanks and comments stand before it on its line: a # here opens a
    // preprocessor line.
    bool startsLine = false;

    bool is(char punct) const {
        return kind == Kind::Punct && text.size() == 1 && text[0] == punct;
    }
};

class CScanner {
public:
    explicit CScanner(std::string_view text) : text_(text) {}
    // The next token; Kind::End from the end of the text on.
    CToken next();

private:
    void skipBlanks();

    std::string_view text_;
    size_t at_ = 0;
    bool lineStart_ = true;
};

// The value of an integer constant as C writes it: decimal, octal (a leading
// 0) or hex (0x), with an optional u/U and l/L/ll/LL suffix in either order.
// Nothing when the token is no such constant or its value passes 64 bits.
std::optional<uint64_t> cIntegerValue(std::string_view token);
