#pragma once
// The names a written C text gives its array, its constants and its guard,
// and the rule that keeps them from clashing with anything the text is
// compiled beside: C and C++ keywords, the C library's and the Arduino core's
// names (encode/taken_c_names.inc, made by scripts/taken_c_names.sh), our own
// (the decoder's glyphex_ names) and, by use, LVGL's and the player sketch's.
#include <set>
#include <string>
#include <string_view>

// Where the text goes beyond C and C++ alike.
struct CNameUse {
    bool lvgl = false;    // LVGL's images: NAME_0, NAME_0_map, ... beside LVGL's lv_ names
    bool player = false;  // the player sketch includes it beside its own names
};

// The longest name: its longest constant (NAME_FRAME_BYTES) stays within the
// 63 characters C holds significant.
inline constexpr size_t kMaxCNameLength = 48;

// Why name cannot be used, in a few words; empty when it can.
std::string cNameProblem(const std::string& name, CNameUse use = {});
inline bool isUsableCName(const std::string& name, CNameUse use = {}) {
    return cNameProblem(name, use).empty();
}

// A usable identifier made from a file name's stem ("walk-01.h" -> "walk_01");
// one that would clash gets _frames after it, or frames_ before it.
std::string cNameFromPath(const std::string& path, CNameUse use = {});

// The identifiers a C text uses outside its comments, strings and numbers.
std::set<std::string, std::less<>> cIdentifiersIn(std::string_view text);
// The first identifier name gives (itself or a constant) that taken holds;
// empty when there is none.
std::string cNameClash(const std::string& name, CNameUse use,
                       const std::set<std::string, std::less<>>& taken);

// The include guard of the header file fileName (its name, without folders)
// whose array is name: its spelling and a hash of both, so no two files share
// one, whatever their case or punctuation, nor with glyphex_stream.h.
std::string cHeaderGuard(const std::string& fileName, const std::string& name);
