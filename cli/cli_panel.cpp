#include "cli/cli_panel.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "cli/cli_options.h"
#include "core/output_form.h"
#include "core/settings_schema.h"
#include "core/window_settings.h"
#include "encode/c_array_writer.h"
#include "encode/lvgl_image.h"
#include "encode/modulo_rule.h"
#include "encode/panel_presets.h"
#include "types/ascii_case.h"

namespace {

std::string presetNames() {
    std::string names;
    for (const PanelPreset& p : panelPresets())
        names += (names.empty() ? "" : ", ") + std::string(p.name);
    return names;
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
    convert.add_option("--name", o.panel.name, findSetting("name")->help)
        ->type_name("IDENT");
    convert
        .add_option("--c-layout", o.panel.cLayout, findSetting("c-layout")->help)
        ->check(CLI::IsMember({"flat", "frames"}, CLI::ignore_case));
    convert.add_flag("--progmem", o.panel.progmem, findSetting("progmem")->help);
    const auto& lvglNames = findSetting("lvgl")->names;
    convert.add_option("--lvgl", o.panel.lvgl, findSetting("lvgl")->help)
        ->check(CLI::IsMember(std::vector<std::string>(lvglNames.begin(), lvglNames.end())));
    convert.add_flag("--no-mark", o.panel.noMark,
                     "leave out the Glyphex mark: frames are exactly the binarised picture");
    convert.add_flag_callback(
        "--mark", [&o] { o.panel.noMark = false; },
        "stamp the mark, also with a --preset (which leaves it out otherwise)");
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
        // Frames for a panel: no mark in its corner unless asked for.
        if (convert.count("--no-mark") == 0 && convert.count("--mark") == 0) o.panel.noMark = true;
        // LVGL's preset draws from LVGL's own images where the output is C.
        if (preset->name == std::string("lvgl-i1") && !o.panel.lvgl) o.panel.lvgl = "9";
    }
    ModuloRule rule;
    if (parseRuleCodeAnyCase(o.rule, rule)) o.rule = ruleCode(rule);
    if (o.panel.cLayout) o.panel.cLayout = lowerAscii(*o.panel.cLayout);
    return {};
}

std::string applyPanelSettings(const CliOptions& o, WindowSettings& s) {
    s.mark = !o.panel.noMark;
    const bool asked = o.panel.name || o.panel.cLayout || o.panel.progmem;
    if (asked) {
        if (outputFormOf(s).type != "c")
            return "--name, --c-layout and --progmem apply to C output (.c, .h or --format c)";
        // Without a name a .c is still named, LCDData; a .h takes its stem.
        s.cArray.name = o.panel.name.value_or(endsWithAnyCase(o.output, ".h") ? "" : "LCDData");
        s.cArray.layout = o.panel.cLayout == std::optional<std::string>("frames")
                              ? CLayout::Frames
                              : CLayout::Flat;
        s.cArray.progmem = o.panel.progmem;
    }
    if (o.panel.lvgl && *o.panel.lvgl != "none") {
        const bool cOutput = outputFormOf(s).type == "c";
        // A preset asks for LVGL's images only where it can have them.
        if (!o.panel.preset || cOutput) {
            if (!cOutput) return "--lvgl applies to C output (.c, .h or --format c)";
            if (o.rule != kLvglRuleCode)
                return "--lvgl writes LVGL's I1 images, whose rows are " +
                       std::string(kLvglRuleCode) + " (--rule, or --preset lvgl-i1)";
            s.cArray.lvgl = std::stoi(*o.panel.lvgl);
        }
    }
    const std::string name = outputFormOf(s).cArray.name;
    if (name.empty()) return {};
    if (const std::string problem = cNameProblem(name); !problem.empty())
        return "--name " + name + " cannot name a C array: " + problem;
    if (o.append && fileDefines(o.output, name))
        return o.output + " already holds " + name +
               "; give --name another name to append a second array";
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
