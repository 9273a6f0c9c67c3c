#pragma once
// ASCII case folding for names and extensions; other bytes (UTF-8 included)
// are left as they are, whatever the locale.
#include <string>
#include <string_view>

inline char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string lowerAscii(std::string text) {
    for (char& c : text) c = lowerAscii(c);
    return text;
}
inline std::string upperAscii(std::string text) {
    for (char& c : text) c = upperAscii(c);
    return text;
}

inline bool equalsAnyCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

inline bool endsWithAnyCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && equalsAnyCase(text.substr(text.size() - end.size()), end);
}
