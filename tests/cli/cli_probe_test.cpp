/*
 * Runs the command line's probe on a video clip and on a still picture written by the test, and
 * checks what it prints. The JSON form goes through a small strict parser that turns the output
 * into a map of key to text, which is then compared with the expected figures. The plain form is
 * only searched for whole lines. The last test feeds the parser good and bad texts directly, since
 * the JSON test is only as strict as that parser.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <string>

#include "tests/cli/cli_fixture.h"
#include "tests/support/clip_fixture.h"

namespace {

using clitest::CliTest;
using clitest::Result;

// A flat JSON object read strictly: each value kept as its JSON text (strings
// without their quotes). Nothing when the text is not one such object and a
// newline.
std::optional<std::map<std::string, std::string>> parseFlatObject(const std::string& text) {
    std::map<std::string, std::string> fields;
    size_t i = 0;
    const auto space = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
    };
    // On failure the position stays where it was. A backslash before the closing quote is refused,
    // so escapes are never decoded and an escaped quote cannot be taken for the end.
    const auto string = [&](std::string& out) {
        if (i >= text.size() || text[i] != '"') return false;
        const size_t close = text.find('"', i + 1);
        if (close == std::string::npos || text.find('\\', i) < close) return false;
        out = text.substr(i + 1, close - i - 1);
        i = close + 1;
        return true;
    };
    space();
    if (i >= text.size() || text[i++] != '{') return std::nullopt;
    // An empty object may close on the first pass only. In {"a": 1,} the comma starts a second
    // pass, where the brace is no longer accepted and reading a key fails.
    for (bool first = true;; first = false) {
        space();
        if (i < text.size() && text[i] == '}' && first) break;
        std::string key, value;
        if (!string(key)) return std::nullopt;
        space();
        if (i >= text.size() || text[i++] != ':') return std::nullopt;
        space();
        if (i < text.size() && text[i] == '"') {
            if (!string(value)) return std::nullopt;
        } else {
            while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) ||
                                       text[i] == '.' || text[i] == '-' || text[i] == '+'))
                value += text[i++];
            const bool literal = value == "true" || value == "false" || value == "null";
            size_t used = 0;
            if (!literal) {
                // stod throws when no number starts the text, which also covers an empty value,
                // and when the number is out of range.
                try {
                    std::stod(value, &used);
                } catch (const std::exception&) {
                    return std::nullopt;
                }
                // stod stops at the first character it cannot use: 12abc gives 2 used of 5, so it
                // is refused.
                if (used != value.size()) return std::nullopt;
            }
        }
        if (!fields.emplace(key, value).second) return std::nullopt;  // a key twice
        space();
        if (i >= text.size()) return std::nullopt;
        if (text[i] == '}') break;
        if (text[i++] != ',') return std::nullopt;
    }
    // Both ways out of the loop leave the position on the closing brace.
    ++i;
    if (text.substr(i) != "\n") return std::nullopt;
    return fields;
}

TEST_F(CliTest, ProbeJsonGivesEveryFigure) {
    const std::string still = dir.file("still.png");
    ASSERT_TRUE(cv::imwrite(still, fixture::numberedFrame(3, {40, 30})));
    struct Case {
        std::string source;
        std::map<std::string, std::string> expected;  // all but the codec
    };
    // 12 frames at 25 a second last 0.48 s. The still's rate and frame count are checked for
    // presence only.
    const Case cases[] = {
        {clip,
         {{"rate", "25"},
          {"first_frame", "0"},
          {"frame_count", "12"},
          {"duration", "0.48"},
          {"width", "160"},
          {"height", "120"},
          {"still", "false"}}},
        {still,
         {{"first_frame", "0"},
          {"duration", "null"},
          {"width", "40"},
          {"height", "30"},
          {"still", "true"}}},
    };
    for (const auto& c : cases) {
        const Result r = cli("probe --json " + c.source);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto fields = parseFlatObject(r.out);
        ASSERT_TRUE(fields) << "not one JSON object: " << r.out;
        for (const char* key : {"rate", "first_frame", "frame_count", "duration", "width", "height",
                                "still", "codec"})
            EXPECT_TRUE(fields->count(key)) << key << " missing from " << r.out;
        // Values are compared as text, so 0.480 would not match 0.48.
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(fields->at(key), value) << key << " of " << c.source;
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(CliTest, ProbeTextGivesTheDurationAndSaysWhenItIsAStill) {
    const std::string still = dir.file("still.jpg");
    ASSERT_TRUE(cv::imwrite(still, fixture::numberedFrame(3, {40, 30})));
    struct Case {
        std::string source;
        const char* lines[2];
    };
    // The newline in each expected line keeps a longer ending from matching.
    const Case cases[] = {
        {clip, {"duration: 0.48 s\n", "still: no\n"}},
        {still, {"duration: none, a still picture\n", "still: yes\n"}},
    };
    for (const auto& c : cases) {
        const Result r = cli("probe " + c.source);
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char* line : c.lines)
            EXPECT_NE(r.out.find(line), std::string::npos) << line << " not in " << r.out;
    }
}

TEST(FlatJson, ReadsOnlyOneFlatObject) {
    struct Case {
        const char* text;
        bool parses;
    };
    // The last text fails only for want of its final newline.
    const Case cases[] = {
        {"{\"a\": 1, \"b\": \"x\", \"c\": null, \"d\": true}\n", true},
        {"{}\n", true},
        {"{\"a\": 1,}\n", false},
        {"{\"a\": 1} extra\n", false},
        {"{\"a\": 1, \"a\": 2}\n", false},
        {"{\"a\": nope}\n", false},
        {"{\"a\": 1}", false},
    };
    for (const auto& c : cases) EXPECT_EQ(parseFlatObject(c.text).has_value(), c.parses) << c.text;
}

}  // namespace
