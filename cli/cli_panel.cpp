#include "cli/cli_panel.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "cli/cli_options.h"
#include "core/window_settings.h"
#include "encode/modulo_rule.h"
#include "encode/panel_presets.h"

namespace {

std::string presetNames() {
    std::string names;
    for (const PanelPreset& p : panelPresets())
        names += (names.empty() ? "" : ", ") + std::string(p.name);
    return names;
}

bool endsWithAnyCase(const std::string& text, const std::string& lowerEnd) {
    if (text.size() < lowerEnd.size()) return false;
    for (size_t i = 0; i < lowerEnd.size(); ++i) {
        const char c = text[text.size() - lowerEnd.size() + i];
        if (std::tolower(static_cast<unsigned char>(c)) != lowerEnd[i]) return false;
    }
    return true;
}

std::string upperAscii(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A file we appended to holds the array already when its name is declared or
// its constants' prefix is in use.
bool fileDefines(const std::string& path, const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    const std::regex declared("\\b" + name + "\\s*\\[");
    return std::regex_search(s, declared) ||
           s.find(upperAscii(name) + "_WIDTH") != std::string::npos;
}

}  // namespace

bool isUsableCName(const std::string& name) {
    static const std::regex form("[A-Za-z_][A-Za-z0-9_]{0,62}");
    if (!std::regex_match(name, form)) return false;
    // Reserved for the implementation in both languages.
    if (name.find("__") != std::string::npos) return false;
    if (name.size() > 1 && name[0] == '_' && std::isupper(static_cast<unsigned char>(name[1])))
        return false;
    static const char* const kKeywords[] = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
        "case", "catch", "char", "char16_t", "char32_t", "char8_t", "class", "compl", "concept",
        "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
        "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast",
        "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
        "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
        "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
        "reinterpret_cast", "requires", "restrict", "return", "short", "signed", "sizeof", "static",
        "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
        "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
        "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
        // Names the written file itself uses.
        "uint8_t", "PROGMEM", "main"};
    for (const char* k : kKeywords)
        if (name == k) return false;
    return true;
}

void addPanelConvertOptions(CLI::App& convert, CliOptions& o) {
    convert
        .add_option("--preset", o.panel.preset,
                    "panel or library preset: sets --rule, --invert and --size unless given "
                    "(glyphex-cli presets lists them)")
        ->type_name("NAME")
        ->check([](const std::string& name) {
            return findPanelPreset(name) ? std::string()
                                         : "unknown preset " + name + "; known: " + presetNames();
        });
    convert.add_option("--name", o.panel.name, "C array name (C output; default LCDData)")
        ->type_name("IDENT");
    convert
        .add_option("--c-layout", o.panel.cLayout,
                    "flat: one array of every byte; frames: NAME[frame][byte] (C output)")
        ->check(CLI::IsMember({"flat", "frames"}, CLI::ignore_case));
    convert.add_flag("--progmem", o.panel.progmem,
                     "place the array in AVR flash (PROGMEM; still compiles elsewhere)");
    convert.add_flag("--no-mark", o.panel.noMark,
                     "leave out the Glyphex mark: frames are exactly the binarised picture");
}

std::string finishPanelOptions(const CLI::App& convert, CliOptions& o) {
    if (o.panel.preset) {
        const PanelPreset* preset = findPanelPreset(*o.panel.preset);
        if (!preset) return "unknown preset " + *o.panel.preset + "; known: " + presetNames();
        // Whatever is given explicitly wins over the preset.
        if (convert.count("--rule") == 0) o.rule = ruleCode(preset->rule);
        if (convert.count("--invert") == 0 && convert.count("--no-invert") == 0)
            o.invert = presetInverts(*preset);
        if (convert.count("--size") == 0) {
            o.width = preset->width;
            o.height = preset->height;
        }
    }
    ModuloRule rule;
    if (parseRuleCodeAnyCase(o.rule, rule)) o.rule = ruleCode(rule);
    if (o.panel.cLayout) {
        for (auto& c : *o.panel.cLayout)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return {};
}

std::string applyPanelSettings(const CliOptions& o, WindowSettings& s) {
    s.mark = !o.panel.noMark;
    // A .h is C text with an include guard; its raw-byte reading stays the
    // window's, which never names its arrays.
    if (endsWithAnyCase(o.output, ".h") && !o.format) s.outputType = "c";
    const bool cText = s.outputType == "c" || s.outputType == "C";
    const bool header = cText && endsWithAnyCase(o.output, ".h");
    const bool named = o.panel.name || o.panel.cLayout || o.panel.progmem || header;
    if (!named) return {};
    if (!cText) return "--name, --c-layout and --progmem apply to C output (.c, .h or --format c)";
    const std::string name = o.panel.name.value_or("LCDData");
    if (!isUsableCName(name))
        return "--name must be a C identifier (letters, digits and _, not a keyword), got " + name;
    if (o.append && fileDefines(o.output, name))
        return o.output + " already holds " + name +
               "; give --name another name to append a second array";
    s.cArray.name = name;
    s.cArray.layout =
        o.panel.cLayout == std::optional<std::string>("frames") ? CLayout::Frames : CLayout::Flat;
    s.cArray.progmem = o.panel.progmem;
    s.cArray.header = header;
    return {};
}

int runPresets() {
    std::printf("%-16s %-14s %-8s %-8s %s\n", "preset", "rule", "1 bit", "size", "for");
    for (const PanelPreset& p : panelPresets()) {
        const std::string size = std::to_string(p.width) + "x" + std::to_string(p.height);
        std::printf("%-16s %-14s %-8s %-8s %s\n", p.name, ruleCode(p.rule).c_str(),
                    p.setBit == SetBit::Lit ? "lit" : "dark", size.c_str(), p.what);
    }
    std::printf("\nOur 1 bit is a dark pixel: presets whose 1 bit is lit set --invert.\n");
    return 0;
}
