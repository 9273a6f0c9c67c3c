#pragma once
// Splits C text into the few kinds of token the array reader needs, one at a
// time, in a single pass without recursion or backtracking: no length of
// comment, name or number can exhaust the stack or take more than linear time.
// The text is read a piece at a time, so a file of any size takes the same
// small memory.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the scanner reads its text from.
class CTextSource {
public:
    virtual ~CTextSource() = default;
    // Up to size bytes into buffer; 0 at the end of the text (or on an error).
    virtual size_t read(char* buffer, size_t size) = 0;
    // Back to the start, for a second pass; false when that cannot be.
    virtual bool rewind() = 0;
};

// A text in memory.
class CTextView : public CTextSource {
public:
    explicit CTextView(std::string_view text) : text_(text) {}
    size_t read(char* buffer, size_t size) override;
    bool rewind() override {
        at_ = 0;
        return true;
    }

private:
    std::string_view text_;
    size_t at_ = 0;
};

// The most of a token's text a scanner keeps: past it a token is cut, and a
// name or number cut so is none (no array we write or read back has one
// that long), while a comment keeps its start.
inline constexpr size_t kCTokenLimit = size_t{64} << 10;

struct CToken {
    enum class Kind { End, Comment, Identifier, Number, Literal, Punct };
    Kind kind = Kind::End;
    // The whole token (a comment with its /* */ or //), or its first
    // kCTokenLimit bytes when cut; valid until the scanner's next token.
    std::string_view text;
    bool cut = false;
    // Only blanks and comments stand before it on its line: a # here opens a
    // preprocessor line.
    bool startsLine = false;

    bool is(char punct) const {
        return kind == Kind::Punct && text.size() == 1 && text[0] == punct;
    }
};

class CScanner {
public:
    explicit CScanner(CTextSource& source);
    explicit CScanner(std::string_view text);
    CScanner(const CScanner&) = delete;
    CScanner& operator=(const CScanner&) = delete;
    // The next token; Kind::End from the end of the text on.
    CToken next();

private:
    // The character `ahead` places on, or -1 past the end; ahead < 4.
    int peek(size_t ahead = 0) {
        if (at_ + ahead < end_) return static_cast<unsigned char>(buffer_[at_ + ahead]);
        return refill(ahead);
    }
    int refill(size_t ahead);
    // Moves past one character, kept in the token's text while it has room.
    void take() {
        if (token_.size() < kCTokenLimit)
            token_ += buffer_[at_];
        else
            cut_ = true;
        ++at_;
    }
    void skip() { ++at_; }
    void skipBlanks();

    CTextView own_{{}};
    CTextSource& source_;
    std::vector<char> buffer_;
    size_t at_ = 0, end_ = 0;
    bool lineStart_ = true;
    std::string token_;
    bool cut_ = false;
};

// The value of an integer constant as C writes it: decimal, octal (a leading
// 0) or hex (0x), with an optional u/U and l/L/ll/LL suffix in either order.
// Nothing when the token is no such constant or its value passes 64 bits.
std::optional<uint64_t> cIntegerValue(std::string_view token);
