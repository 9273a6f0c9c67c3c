// The names a written C text takes: refused where they would clash with the
// C library, the Arduino core, the decoder, LVGL or the player sketch, or
// through the constants they make; the guards one per file.
#include "encode/c_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "encode/output_writer.h"
#include "encode/player_sketch.h"

namespace {

// Each row checks only a fragment of the reason, so the wording around it may change, but a row
// whose why is nullptr demands an empty problem. The same name can appear under two uses with
// opposite results: lv_logo is refused with LVGL and usable without it.
TEST(CNames, RefusesWhatWouldClashAndSaysWhy) {
    struct Case {
        const char* name;
        CNameUse use;
        const char* why;  // a part of the reason; nullptr: usable
    };
    // The first flag of CNameUse stands for LVGL, the second for the player sketch; both default
    // to off.
    const CNameUse plain{}, lvgl{true, false}, player{false, true};
    // A name is also judged by the constants built from it: uint8 gives UINT8_WIDTH, and clip_
    // would give CLIP__WIDTH, whose double underscore is reserved. The long name has 49
    // characters, one past the limit of 48.
    const Case cases[] = {
        // The C library's types and limits, and Arduino's and Wire's names.
        {"int8_t", plain, "C library or the Arduino core"},
        {"uint16_t", plain, "C library or the Arduino core"},
        {"SIZE_MAX", plain, "C library or the Arduino core"},
        {"INT16_MIN", plain, "C library or the Arduino core"},
        {"memcpy", plain, "C library or the Arduino core"},
        {"NULL", plain, "C library or the Arduino core"},
        {"millis", plain, "C library or the Arduino core"},
        {"Wire", plain, "C library or the Arduino core"},
        {"HIGH", plain, "C library or the Arduino core"},
        {"PI", plain, "C library or the Arduino core"},
        {"LED_BUILTIN", plain, "C library or the Arduino core"},
        {"A0", plain, "C library or the Arduino core"},
        {"setup", plain, "C library or the Arduino core"},
        {"PROGMEM", plain, "C library or the Arduino core"},
        {"linux", plain, "C library or the Arduino core"},  // GNU modes' own macro
        // Through a constant the name makes.
        {"uint8", plain, "constant UINT8_WIDTH"},
        {"int8", plain, "constant INT8_WIDTH"},
        // Reserved spellings, keywords and our own prefix.
        {"_x", plain, "reserved"},
        {"clip_", plain, "__"},
        {"a__b", plain, "reserved"},
        {"class", plain, "keyword"},
        {"typeof", plain, "keyword"},
        {"main", plain, "keyword"},
        {"glyphex", plain, "Glyphex's own"},
        {"GLYPHEX_STREAM_H", plain, "Glyphex's own"},
        {"glyphex_stream_open", plain, "Glyphex's own"},
        {"a23456789012345678901234567890123456789012345678x", plain, "at most 48"},
        // Only where they meet LVGL or the sketch.
        {"lv_logo", lvgl, "LVGL's own"},
        {"lv_logo", plain, nullptr},
        {"stream", player, "player sketch"},
        {"frame", player, "player sketch"},
        {"kWidth", player, "player sketch"},
        {"stream", plain, nullptr},
        {"frame", lvgl, nullptr},
        // Ordinary names.
        {"clip", player, nullptr},
        {"frames", player, nullptr},
        {"walk_01", lvgl, nullptr},
        {"Clip_2", plain, nullptr},
        {"data", plain, nullptr},  // a parameter's name in the headers, no more
    };
    for (const Case& c : cases) {
        const std::string problem = cNameProblem(c.name, c.use);
        if (!c.why) {
            EXPECT_EQ(problem, "") << c.name;
        } else {
            EXPECT_NE(problem.find(c.why), std::string::npos) << c.name << ": " << problem;
        }
    }
}

// Whatever glyphex_stream.h declares at file scope, a name cannot take: its
// macros, types and functions, read line by line from its text.
TEST(CNames, TheDecodersNamesAreRefused) {
    // In order these take a macro, a one-line typedef, the name after a closing brace, and the
    // word before a function's opening parenthesis. The last one needs a letter in the first
    // column, so indented calls inside function bodies add nothing.
    static const std::regex patterns[] = {
        std::regex(R"(^#\s*define\s+(\w+))"),
        std::regex(R"(^typedef\b[^;\[]*?\b(\w+)\s*[\[;])"),
        std::regex(R"(^\}\s*(\w+)\s*;)"),
        std::regex(R"(^[A-Za-z][\w\s\*]*?\b(\w+)\s*\()"),
    };
    std::set<std::string> names;
    // The braces matter: with parentheses in their place this line would declare a function
    // instead of a stream.
    std::istringstream text{std::string(kGlyphexStreamHeader)};
    for (std::string line; std::getline(text, line);) {
        std::smatch m;
        for (const std::regex& pattern : patterns)
            if (std::regex_search(line, m, pattern)) names.insert(m[1]);
    }
    // Without these expected names the loop below would pass on an empty set, for instance after a
    // change of layout that the patterns no longer match.
    for (const char* expected :
         {"GLYPHEX_STREAM_H", "glyphex_stream", "glyphex_stream_open", "GLYPHEX_STREAM_END"})
        EXPECT_EQ(names.count(expected), 1u) << expected;
    for (const std::string& id : names) {
        EXPECT_FALSE(isUsableCName(id)) << id;
        // The decoder's names stay refused when the player flag is on as well, so one use cannot
        // lift the other's rules.
        EXPECT_FALSE(isUsableCName(id, {false, true})) << id;
    }
}

// The names come from a generated sketch, so one newly added to its text but not to the refused
// names fails here.
TEST(CNames, TheSketchsOwnNamesAreReadFromItsText) {
    OutputFile file;
    // The first table holds clip usable beside the sketch, so the loop at the end also proves that
    // the array's own name is not counted among the sketch's names.
    file.cArray.name = "clip";
    file.frameWidth = 128;
    file.frameHeight = 64;
    file.stream.player = PlayerPanel::Sh1106;
    const std::string sketch = playerSketch(file, "clip.h");
    const std::vector<std::string> names = playerSketchFileScopeNames(sketch);
    for (const char* expected :
         {"stream", "frame", "kInit", "sendSpan", "setup", "loop", "GLYPHEX_PLAYER_MARK"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    for (const std::string& name : names) EXPECT_FALSE(isUsableCName(name, {false, true})) << name;
}

// The stem of the path becomes the name, with characters C does not allow turned into underscores.
// A refused stem first shows its repair here: int8_t takes the suffix _frames, but glyphex_stream
// and lv_logo are refused for how they begin and 2d for its leading digit, so those take frames_
// in front. A stem of underscores alone falls back to frames.
TEST(CNames, AFilesStemIsRenamedRatherThanRefused) {
    struct Case {
        const char* path;
        CNameUse use;
        const char* name;
    };
    const Case cases[] = {
        {"dir/walk-01.h", {}, "walk_01"},
        {"int8_t.h", {}, "int8_t_frames"},
        {"stream.h", {false, true}, "stream_frames"},
        {"stream.h", {}, "stream"},
        {"glyphex_stream.h", {}, "frames_glyphex_stream"},
        {"lv_logo.h", {true, false}, "frames_lv_logo"},
        {"2d.h", {}, "frames_2d"},
        {"my clip.h", {}, "my_clip"},
        {"__.h", {}, "frames"},
    };
    for (const Case& c : cases) {
        const std::string name = cNameFromPath(c.path, c.use);
        EXPECT_EQ(name, c.name) << c.path;
        // A repaired name goes through the same check as one typed by the user, under the same
        // use.
        EXPECT_TRUE(isUsableCName(name, c.use)) << c.path;
    }
}

// Two headers with one guard would silence each other: the second included would come out empty.
// The guard therefore depends on both the file name and the array name.
TEST(CNames, EveryHeaderHasAGuardOfItsOwn) {
    // Both pairs read WALK_01 once dashes and letter case are folded, so only the eight hex digits
    // at the end can tell them apart.
    const std::string a = cHeaderGuard("walk-01.h", "walk_01");
    const std::string b = cHeaderGuard("Walk_01.h", "Walk_01");
    EXPECT_NE(a, b);
    EXPECT_NE(cHeaderGuard("clip.h", "clip"), cHeaderGuard("clip.h", "other"));
    EXPECT_EQ(a, cHeaderGuard("walk-01.h", "walk_01")) << "the same every run";
    // Not the decoder's own, nor any reserved spelling.
    const std::string stream = cHeaderGuard("stream.h", "stream");
    EXPECT_NE(stream, "GLYPHEX_STREAM_H");
    // The stem of "..h" has no letter or digit to offer, which is where joining the parts could
    // leave two underscores side by side.
    for (const std::string& guard : {a, b, stream, cHeaderGuard("..h", "x")}) {
        EXPECT_TRUE(std::regex_match(guard, std::regex("GLYPHEX_[A-Z0-9_]*[0-9A-F]{8}"))) << guard;
        EXPECT_EQ(guard.find("__"), std::string::npos) << guard;
    }
    // rfind from position 0 tests the start of the string only, so the readable part must come
    // first and the hex digits after it.
    EXPECT_EQ(stream.rfind("GLYPHEX_STREAM_H_", 0), 0u) << stream;
}

// An append may not declare again what the file holds, its constants counted.
TEST(CNames, AClashWithAFilesIdentifiersIsNamed) {
    // The sample mixes real declarations with words that must not count: those in comments, in a
    // string and inside hex numbers.
    const auto ids = cIdentifiersIn(
        "/* clip: 16x8 frames, written by Glyphex */\n#define CLIP_WIDTH 16u\n"
        "static const uint8_t clip[] = {\n\t0x01, 0xAB,\n};\n"
        "static const lv_image_dsc_t anim_0 = {0};\n// x_WIDTH in a comment\n\"in_a_string\"\n");
    EXPECT_EQ(ids.count("x07"), 0u);
    // 0xAB is one number; a scan that began a word after its 0 would report xAB.
    EXPECT_EQ(ids.count("xAB"), 0u);
    EXPECT_EQ(ids.count("in_a_string"), 0u);
    struct Case {
        const char* name;
        CNameUse use;
        const char* clash;
    };
    // The text holds both clip and CLIP_WIDTH, and for clip the name itself is reported. Clip is
    // not in the text, but its constant CLIP_WIDTH is. With LVGL on, anim would make anim_0, which
    // the text already declares; without LVGL it makes no such name and is free.
    const Case cases[] = {
        {"CLIP_WIDTH", {}, "CLIP_WIDTH"},
        {"clip", {}, "clip"},
        {"Clip", {}, "CLIP_WIDTH"},
        {"anim", {true, false}, "anim_0"},
        {"anim", {}, ""},
        {"x", {}, ""},
        {"other", {}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(cNameClash(c.name, c.use, ids), c.clash) << c.name;
}

// The IDE wants a sketch's main file to bear its folder's name, so the path is resolved to a real
// folder name first: a trailing slash is dropped, and "." and ".." are followed.
TEST(CNames, ASketchFolderMustBeOneTheIdeOpens) {
    EXPECT_EQ(playerSketchName("dir/clip"), "clip");
    EXPECT_EQ(playerSketchName("dir/clip/"), "clip");
    EXPECT_EQ(playerSketchName("dir/clip/.."), "dir");
    EXPECT_EQ(playerSketchName("."), std::filesystem::current_path().filename().string());
    // A folder name follows looser rules than a C name: dashes, dots and a leading digit pass
    // here.
    for (const char* good : {"clip", "walk-01", "Clip_2.v1", "9lives"})
        EXPECT_EQ(playerSketchNameProblem(good), "") << good;
    // The last name has 64 characters, and the one before it ends in a two-byte UTF-8 letter.
    for (const char* bad : {"my clip", ".", "..", "-x", "_x", "", "clip\xc3\xa9",
                            "a234567890123456789012345678901234567890123456789012345678901234"})
        EXPECT_NE(playerSketchNameProblem(bad), "") << bad;
}

}  // namespace
