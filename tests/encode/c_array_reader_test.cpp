// The C reader takes values in C's own notation, keeps to C's structure
// (literals, comments, preprocessor lines), and reads any length of token
// without running out of stack.
#include "encode/c_array_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes of the one array in "const uint8_t a[] = {VALUES};", or nothing
// when the reader leaves it out.
std::optional<Bytes> valuesRead(const std::string& values) {
    // The values are placed in the smallest declaration the reader accepts, so the outcome depends
    // on them alone.
    const auto arrays = readCArrays("const uint8_t a[] = {" + values + "};\n");
    // A left-out array is reported as nothing instead of as an empty list, which keeps a refusal
    // apart from an array that was read.
    if (arrays.empty()) return std::nullopt;
    // An ASSERT would not compile here, as it returns without a value. Going on is fine because
    // the list has at least one entry by now.
    EXPECT_EQ(arrays.size(), 1u) << values;
    return arrays[0].bytes;
}

TEST(CArrayReader, ReadsValuesInCsNotation) {
    // The prefix picks the base: 0x is hex, a leading 0 is octal, the rest is decimal, so 010 is 8
    // and 0377 is 3 * 64 + 7 * 8 + 7 = 255. One value that does not fit drops the whole array: "1,
    // 256" gives nothing, not a lone 1.
    struct Case {
        const char* values;
        std::optional<Bytes> bytes;  // nothing: the array is left out
    };
    // The range check has to survive numbers too large for 64 bits: 2^64 cut to 64 bits would be 0
    // and pass for a byte.
    const Case cases[] = {
        {"10, 99, 255, 0", Bytes{10, 99, 255, 0}},  // decimal, not hex
        {"0X1F, 0xff, 0x10u", Bytes{31, 255, 16}},
        {"010, 0", Bytes{8, 0}},  // octal, not decimal
        {"0377, 07, 00", Bytes{255, 7, 0}},
        {"12u, 12U, 12l, 12L, 12ul, 12LU, 12llu, 12ULL, 0x12lu",
         Bytes{12, 12, 12, 12, 12, 12, 12, 12, 18}},
        {"0x00000000000000000000000000FF", Bytes{255}},  // leading zeros are no size
        // Values past a byte.
        {"1, 256", std::nullopt},
        {"0x100", std::nullopt},
        {"0400", std::nullopt},
        {"0xFFFFFFFFFFFFFFFFFF", std::nullopt},  // past 64 bits too
        {"18446744073709551616", std::nullopt},  // 2^64
        // No integer constants.
        {"08", std::nullopt},  // 8 is no octal digit
        {"0x", std::nullopt},
        {"1.5", std::nullopt},
        {"1e2", std::nullopt},
        {"12lL", std::nullopt},
        {"12uu", std::nullopt},
        {"12b", std::nullopt},
        {"-1", std::nullopt},
        {"'a'", std::nullopt},
        {"X", std::nullopt},
        {"", std::nullopt},  // no values
    };
    // An empty optional equals only another empty one, so this single comparison covers both the
    // rows that are read and those that are refused.
    for (const Case& c : cases) EXPECT_EQ(valuesRead(c.values), c.bytes) << c.values;
}

// What the reader takes from the text around the values.
TEST(CArrayReader, KeepsToCsStructure) {
    struct Case {
        const char* what;
        std::string text;
        std::string name;  // of the first array; empty: none found
        Bytes bytes;
        // Taken from the defines named after the array in capitals, A_WIDTH and A_FRAME_MS for an
        // array a. They follow the same number notation, so 0x54 is 84 and 040u is 32, and they
        // stay empty when no define states a plain number.
        std::optional<uint32_t> width, frameMs;
        // The code after "rule" in the comment that begins with this array's name, or an empty
        // string when there is none.
        std::string rule;
    };
    const Case cases[] = {
        {"a comment mark inside a string opens no comment",
         "const char* s = \"/*\";\nconst uint8_t a[] = {1};\n",
         "a",
         {1},
         {},
         {},
         ""},
        {"a brace inside a character literal is no brace",
         "char c = '{';\nconst uint8_t a[] = {1, 2};\n",
         "a",
         {1, 2},
         {},
         {},
         ""},
        {"an array parameter is no array",
         "void f(int p[]) { }\nconst uint8_t a[] = {3};\n",
         "a",
         {3},
         {},
         {},
         ""},
        {"preprocessor lines among the values are left out",
         "const uint8_t a[] = {\n#if WIDE\n  1,\n#else\n  2,\n#endif\n};\n",
         "a",
         {1, 2},
         {},
         {},
         ""},
        {"a comment between name and bracket",
         "const uint8_t a /* frames */ [] /* all */ = /* go */ {4};",
         "a",
         {4},
         {},
         {},
         ""},
        {"defines in any C notation, a continued line, and comments after them",
         "#define A_WIDTH 0x54 /* 84 */\n  #  define A_FRAME_MS \\\n 040u // 32\n"
         "const uint8_t a[] = {5};\n",
         "a",
         {5},
         84,
         32,
         ""},
        {"a define that is more than a number states nothing",
         "#define A_WIDTH (84)\n#define A_FRAME_MS 40 + 1\n#define A_FRAME_MS(x) 7\n"
         "const uint8_t a[] = {5};\n",
         "a",
         {5},
         {},
         {},
         ""},
        {"the first statement counts",
         "#define A_WIDTH 8\n#define A_WIDTH 16\nconst uint8_t a[] = {5};\n",
         "a",
         {5},
         8,
         {},
         ""},
        {"our head comment names the rule; another array's does not",
         "/* b: 8x1 frames, rule MVBV-LURD-L-N, written by Glyphex */\n"
         "/* a: 8x1 frames, rule MHBV-RULD-M-N, written by Glyphex */\n"
         "const uint8_t a[] = {6};\n",
         "a",
         {6},
         {},
         {},
         "MHBV-RULD-M-N"},
        {"a rule past a star in the comment is not read",
         "/* a: 8x1 frames * rule MHBV-RULD-M-N */\nconst uint8_t a[] = {6};\n",
         "a",
         {6},
         {},
         {},
         ""},
        {"an unclosed array is left out", "const uint8_t a[] = {1, 2", "", {}, {}, {}, ""},
        {"an unclosed comment hides the rest", "/* const uint8_t a[] = {1};", "", {}, {}, {}, ""},
    };
    for (const Case& c : cases) {
        const auto arrays = readCArrays(c.text);
        // Rows without a name expect no array, so they must leave before arrays[0] is touched.
        if (c.name.empty()) {
            EXPECT_TRUE(arrays.empty()) << c.what;
            continue;
        }
        // Stops the test here, since the checks below index the first array.
        ASSERT_FALSE(arrays.empty()) << c.what;
        EXPECT_EQ(arrays[0].name, c.name) << c.what;
        EXPECT_EQ(arrays[0].bytes, c.bytes) << c.what;
        EXPECT_EQ(arrays[0].width, c.width) << c.what;
        EXPECT_EQ(arrays[0].frameMs, c.frameMs) << c.what;
        EXPECT_EQ(arrays[0].ruleCode, c.rule) << c.what;
    }
}

// A recursive matcher runs out of stack on tokens this long; a name or a
// number is kept up to kCTokenLimit characters, and one past it is none.
TEST(CArrayReader, ReadsTokensOfAnyLength) {
    const std::string longText(1 << 20, 'x');
    const std::string longestName = "a" + std::string(kCTokenLimit - 1, 'x');
    const std::string longestNumber = std::string(kCTokenLimit - 1, '0') + "1";
    struct Case {
        const char* what;
        std::string text;
        std::string name;  // empty: the array is left out
    };
    const Case cases[] = {
        {"the longest name", "const uint8_t " + longestName + "[] = {1};", longestName},
        {"a name past the limit", "const uint8_t " + longestName + "x[] = {1};", ""},
        {"a long comment before the equals sign", "const uint8_t a[] /*" + longText + "*/ = {1};",
         "a"},
        {"a long line comment", "// " + longText + "\nconst uint8_t a[] = {1};", "a"},
        {"a long head comment", "/* a: " + longText + " */\nconst uint8_t a[] = {1};", "a"},
        {"long blanks", "const uint8_t a[]" + std::string(1 << 20, ' ') + "= {1};", "a"},
        {"the longest number", "const uint8_t a[] = {" + longestNumber + "};", "a"},
        {"a number past the limit", "const uint8_t a[] = {0" + longestNumber + "};", ""},
        {"a long define",
         "#define A_WIDTH " + std::string(1 << 20, '0') + "\nconst uint8_t a[] = {1};", "a"},
        {"a long string", "const char* s = \"" + longText + "\";\nconst uint8_t a[] = {1};", "a"},
    };
    for (const Case& c : cases) {
        const auto arrays = readCArrays(c.text);
        if (c.name.empty()) {
            EXPECT_TRUE(arrays.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(arrays.size(), 1u) << c.what;
        EXPECT_TRUE(arrays[0].name == c.name) << c.what;
        EXPECT_EQ(arrays[0].bytes, Bytes{1}) << c.what;
    }
}

// Read a piece at a time, the first array or one named: the same array, with
// what the text states about it, as the whole text gives.
TEST(CArrayReader, OneArrayReadAsAStreamIsTheArrayOfTheWholeText) {
    const std::string text =
        "/* b: 8x1 frames, rule MVBV-LURD-L-N, written by Glyphex */\n"
        "#define B_WIDTH 8u\n#define A_FRAME_MS 40u\n"
        "const uint8_t bad[] = {1, 300};\n"  // left out: a value past a byte
        "const uint8_t a[] = {1, 2, 3};\n"
        // Past the scanner's buffer, so the text comes in more than one piece.
        "const uint8_t b[] = {/*" +
        std::string(200000, ' ') + "*/ 4, 5};\nconst uint8_t a[] = {9};\n#define A_WIDTH 24u\n";
    const auto all = readCArrays(text);
    ASSERT_EQ(all.size(), 3u);
    struct Case {
        const char* name;  // asked for; empty: the first
        size_t index;      // of readCArrays' arrays
    };
    for (const Case& c : {Case{"", 0}, Case{"a", 0}, Case{"b", 1}}) {
        CTextView source(text);
        const CArrayRead read = readCArray(source, c.name);
        ASSERT_TRUE(read.array) << c.name;
        const CArrayData& whole = all[c.index];
        EXPECT_EQ(read.array->name, whole.name) << c.name;
        EXPECT_EQ(read.array->bytes, whole.bytes) << c.name;
        EXPECT_EQ(read.array->width, whole.width) << c.name;
        EXPECT_EQ(read.array->frameMs, whole.frameMs) << c.name;
        EXPECT_EQ(read.array->ruleCode, whole.ruleCode) << c.name;
    }
    EXPECT_EQ(all[0].width, 24u);
    EXPECT_EQ(all[1].ruleCode, "MVBV-LURD-L-N");
    CTextView source(text);
    const CArrayRead missing = readCArray(source, "c");
    EXPECT_FALSE(missing.array);
    EXPECT_TRUE(missing.otherArrays);
    CTextView none("int x;");
    EXPECT_FALSE(readCArray(none, "").array);
}

}  // namespace
