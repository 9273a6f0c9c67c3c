/*
 * Decides which identifiers a written C text may take, and spells its include guard. cNameProblem
 * tests a name and the identifiers derived from it against the keywords, the table of taken names
 * and, depending on use, the names of LVGL and the player sketch. cNameFromPath shapes candidates
 * from a file name and puts them through that same test. cNameClash repeats the derived-name check
 * against a set from the caller, such as one gathered by cIdentifiersIn. givenBy and lvglImageId
 * define what a name brings with it, so both checks follow a change made there.
 */
#include "encode/c_names.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <vector>

#include "encode/player_sketch.h"
#include "types/ascii_case.h"

namespace {

// Sorted, as the script writes it.
constexpr const char* kTakenNames[] = {
#include "encode/taken_c_names.inc"
};

// Searched from end to end, so the order is free here, unlike in kTakenNames.
constexpr const char* kKeywords[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
    "case", "catch", "char", "char16_t", "char32_t", "char8_t", "class", "compl", "concept",
    "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
    "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast",
    "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if",
    "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr",
    "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "restrict", "return", "short", "signed", "sizeof", "static", "static_assert",
    "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true", "try",
    "typedef", "typeid", "typename", "typeof", "typeof_unqual", "union", "unsigned", "using",
    "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
    // Not keywords, but no array can be named so where a program is linked.
    "main"};

// Plain ASCII ranges, independent of the locale: the bytes of an accented UTF-8 letter are not
// word characters.
bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Binary search relies on the table being in plain byte order; sorted by a locale's rules instead,
// it could miss names that are present.
bool taken(std::string_view id) {
    return std::binary_search(std::begin(kTakenNames), std::end(kTakenNames), id,
                              [](std::string_view a, std::string_view b) { return a < b; });
}

// The constants every named form may state (a stream adds SIZE, LVGL's
// images HEADER, the others FRAME_BYTES; all are counted for all, so one rule
// serves every form).
constexpr const char* kConstants[] = {"_WIDTH",       "_HEIGHT", "_FRAME_BYTES", "_FRAME_MS",
                                      "_FRAME_COUNT", "_SIZE",   "_HEADER"};

// The identifiers a name gives a text besides LVGL's numbered ones.
std::vector<std::string> givenBy(const std::string& name) {
    // The name comes first and its constants after it: walk gives walk, WALK_WIDTH, WALK_HEIGHT
    // and so on.
    std::vector<std::string> ids{name};
    const std::string prefix = upperAscii(name);
    for (const char* c : kConstants) ids.push_back(prefix + c);
    return ids;
}

// NAME_<digits> or NAME_<digits>_map: the ids of LVGL's images of name.
bool lvglImageId(std::string_view id, std::string_view name) {
    // For the name walk, walk_12 and walk_12_map match, while walk_map and walk_1a do not.
    if (id.size() <= name.size() + 1 || id.substr(0, name.size()) != name || id[name.size()] != '_')
        return false;
    std::string_view rest = id.substr(name.size() + 1);
    if (rest.size() > 4 && rest.substr(rest.size() - 4) == "_map") rest.remove_suffix(4);
    return !rest.empty() && std::all_of(rest.begin(), rest.end(), isDigit);
}

bool startsWithAnyCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && equalsAnyCase(text.substr(0, start.size()), start);
}

// The players' own file-scope names, read from their texts once.
const std::set<std::string, std::less<>>& sketchNames() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::set<std::string, std::less<>> names = [] {
        std::set<std::string, std::less<>> found;
        for (const std::string& id : playerFileScopeNames()) found.insert(id);
        return found;
    }();
    return names;
}

}  // namespace

std::string cNameProblem(const std::string& name, CNameUse use) {
    // The empty test stands first because name[0] here and name.back() below need a character to
    // look at.
    if (name.empty() || name.size() > kMaxCNameLength || isDigit(name[0]) ||
        !std::all_of(name.begin(), name.end(), isWordChar))
        return "it must be letters, digits and _, not starting with a digit, at most " +
               std::to_string(kMaxCNameLength) + " long";
    // C keeps every file-scope name that starts with _ for itself, C++ every
    // name holding __; a trailing _ gives constants such as NAME__WIDTH.
    if (name[0] == '_') return "names starting with _ are reserved to the compiler";
    if (name.find("__") != std::string::npos) return "names with __ are reserved to the compiler";
    if (name.back() == '_') return "its constants would hold __, which is reserved to the compiler";
    for (const char* k : kKeywords)
        if (name == k) return "it is a keyword of C or C++";
    // Case is ignored because the constants are in upper case: those of a name starting glyphex_
    // would share the GLYPHEX_ start of the guards.
    if (equalsAnyCase(name, "glyphex") || startsWithAnyCase(name, "glyphex_"))
        return "names of glyphex_ are Glyphex's own (the decoder's, the guards')";
    if (use.lvgl && (equalsAnyCase(name, "lv") || startsWithAnyCase(name, "lv_")))
        return "names of lv_ are LVGL's own";
    for (const std::string& id : givenBy(name)) {
        // Serves only to choose the wording: set when the name itself clashes, null when one of
        // its constants does.
        const char* what = id == name ? "it" : nullptr;
        std::string whose;
        if (taken(id))
            whose = "the C library or the Arduino core";
        else if (use.player && sketchNames().count(id) > 0)
            whose = "the player sketch";
        else if (use.player && startsWithAnyCase(id, "oled_"))
            whose = "QMK's OLED driver (its oled_ names)";
        if (whose.empty()) continue;
        return what ? std::string("it is a name of ") + whose + " already"
                    : "its constant " + id + " is a name of " + whose + " already";
    }
    // The image numbers are open-ended, so they cannot be listed as givenBy lists the constants.
    // The search is turned round, and each known name is held against the image pattern.
    if (use.lvgl) {
        // Few taken names have digits after an _: look at those.
        for (const char* t : kTakenNames)
            if (lvglImageId(t, name))
                return "its image " + std::string(t) +
                       " is a name of the C library or the Arduino core already";
        if (use.player)
            for (const std::string& t : sketchNames())
                if (lvglImageId(t, name))
                    return "its image " + t + " is a name of the player sketch already";
    }
    return {};
}

std::string cNameFromPath(const std::string& path, CNameUse use) {
    const std::string stem = std::filesystem::path(path).stem().string();
    std::string name;
    for (const char c : stem) {
        const char next = isWordChar(c) ? c : '_';
        // "__" is reserved; a run of separators becomes one.
        if (next == '_' && !name.empty() && name.back() == '_') continue;
        name += next;
    }
    while (!name.empty() && name.front() == '_') name.erase(0, 1);
    // Cutting comes before trailing underscores are dropped, since the cut itself can leave one at
    // the end.
    if (name.size() > kMaxCNameLength) name.resize(kMaxCNameLength);
    while (!name.empty() && name.back() == '_') name.pop_back();
    // The stem 01-walk has become 01_walk and now turns into frames_01_walk. An empty name becomes
    // frames_, which the next line trims to frames.
    if (name.empty() || isDigit(name[0])) name = "frames_" + name;
    if (name.back() == '_') name.pop_back();
    if (isUsableCName(name, use)) return name;
    // Seven is the length of both "_frames" and "frames_", so the longer candidates stay within
    // kMaxCNameLength. This also rescues a name that the prefix above made too long.
    const std::string part = name.substr(0, kMaxCNameLength - 7);
    for (const std::string& other : {part + "_frames", "frames_" + part})
        if (isUsableCName(other, use)) return other;
    return "frames";
}

std::set<std::string, std::less<>> cIdentifiersIn(std::string_view text) {
    std::set<std::string, std::less<>> ids;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            // A comment that is never closed swallows the rest of the text.
            const size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 2;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            const size_t end = text.find('\n', i);
            i = end == std::string_view::npos ? text.size() : end;
        } else if (c == '"' || c == '\'') {
            // A literal ends at its own quote or at the end of the line, so a stray apostrophe
            // hides no more than its line. The character after a backslash is skipped, which keeps
            // \" from ending a string.
            for (++i; i < text.size() && text[i] != c && text[i] != '\n'; ++i)
                if (text[i] == '\\') ++i;
            ++i;
        } else if (isWordChar(c)) {
            size_t end = i;
            while (end < text.size() && isWordChar(text[end])) ++end;
            // The whole run is consumed even when it starts with a digit, so the letters in 0x1Fu
            // are not mistaken for an identifier.
            if (!isDigit(c)) ids.emplace(text.substr(i, end - i));
            i = end;
        } else {
            ++i;
        }
    }
    return ids;
}

std::string cNameClash(const std::string& name, CNameUse use,
                       const std::set<std::string, std::less<>>& ids) {
    for (const std::string& id : givenBy(name))
        if (ids.count(id) > 0) return id;
    // Here too the image numbers are unknown, so the caller's identifiers are tested one by one
    // against the pattern.
    if (use.lvgl)
        for (const std::string& id : ids)
            if (lvglImageId(id, name)) return id;
    return {};
}

std::string cHeaderGuard(const std::string& fileName, const std::string& name) {
    std::string spelled;
    for (const char c : fileName) {
        const char next = isWordChar(c) ? upperAscii(c) : '_';
        // Leading separators are dropped and runs become one, which keeps the reserved double
        // underscore out of the guard.
        if (next == '_' && (spelled.empty() || spelled.back() == '_')) continue;
        spelled += next;
    }
    // The longest guard has 8 characters of prefix, 32 of spelling, an underscore and 8 hex
    // digits: 49 in all, below the 63 that C holds significant.
    if (spelled.size() > 32) spelled.resize(32);
    if (!spelled.empty() && spelled.back() != '_') spelled += '_';
    // FNV-1a over the exact spelling and the array's name.
    uint32_t hash = 2166136261u;
    // The zero byte marks where the file name ends; without it, ab with c and a with bc would hash
    // alike.
    const std::string key = fileName + '\0' + name;
    for (const char c : key) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", hash);
    // For walk-01.h the result is GLYPHEX_WALK_01_H_ followed by the eight digits.
    return "GLYPHEX_" + spelled + hex;
}
