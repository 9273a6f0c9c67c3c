#include "cli/cli_panel.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "cli/cli_options.h"
#include "core/output_form.h"
#include "core/presets.h"
#include "core/rule_code.h"
#include "core/settings_schema.h"
#include "core/window_settings.h"
#include "encode/c_array_writer.h"
#include "encode/lvgl_image.h"
#include "encode/modulo_rule.h"
#include "encode/player_sketch.h"
#include "types/ascii_case.h"

namespace {

std::string presetNames() {
    std::string names;
    for (const PanelPreset& p : panelPresets())
        names += (names.empty() ? "" : ", ") + std::string(p.name);
    return names;
}

// The identifiers of the file an append adds to; none when it cannot be read.
std::set<std::string, std::less<>> identifiersOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    return cIdentifiersIn(text.str());
}

// The stream's header in a player's folder, and the array it names.
constexpr char kPlayerArray[] = "frames";

}  // namespace

std::optional<uint64_t> parseByteCount(const std::string& text) {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    if (digits == 0 || digits > 10) return std::nullopt;
    const std::string unit = lowerAscii(text.substr(digits));
    const uint64_t scale = unit.empty() ? 1 : unit == "k" ? 1024 : unit == "m" ? 1048576 : 0;
    const uint64_t value = std::stoull(text.substr(0, digits)) * scale;
    if (value == 0 || value > (uint64_t{4} << 30)) return std::nullopt;
    return value;
}

void addPanelConvertOptions(CLI::App& convert, CliOptions& o) {
    convert
        .add_option("--preset", o.panel.preset,
                    "panel or library preset: sets --rule, --invert and --size, leaves out "
                    "the mark and lays transparent pictures on --background unlit, unless "
                    "given (glyphex-cli presets lists them)")
        ->type_name("NAME")
        ->check([](const std::string& name) {
            return findPanelPreset(name) ? std::string()
                                         : "unknown preset " + name + "; known: " + presetNames();
        });
    convert.add_option("--name", o.panel.name, findSetting("name")->help)->type_name("IDENT");
    convert.add_option("--c-layout", o.panel.cLayout, findSetting("c-layout")->help)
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
    convert.add_flag("--compress", o.panel.compress,
                     "write the compressed frame stream: raw in a .bin, a named array in .c/.h "
                     "(glyphex_stream.h beside it decodes it)");
    convert
        .add_option("--key-every", o.panel.keyEvery,
                    "with --compress: a key frame at least every N frames, so a player can "
                    "start there (default: the first only)")
        ->type_name("N")
        ->check(CLI::Range(1u, 65535u));
    convert.add_flag("--no-decoder", o.panel.noDecoder,
                     "with --compress and C output: leave glyphex_stream.h out");
    convert
        .add_option("--player", o.panel.player,
                    "write an Arduino sketch folder DIR that plays the clip on an SSD1306, "
                    "SH1106 or SSD1309 over I2C (with a --preset for one of them)")
        ->type_name("DIR");
    convert
        .add_option_function<std::string>(
            "--player-address",
            [&o](const std::string& text) {
                char* end = nullptr;
                const unsigned long v = std::strtoul(text.c_str(), &end, 0);
                if (text.empty() || *end != '\0' || v < 0x08 || v > 0x77)
                    throw CLI::ValidationError(
                        "--player-address", "expects a 7-bit I2C address 0x08..0x77, got " + text);
                o.panel.playerAddress = static_cast<unsigned>(v);
            },
            "the panel's I2C address for --player (default 0x3C)")
        ->type_name("ADDR");
    convert
        .add_option_function<std::string>(
            "--max-bytes",
            [&o](const std::string& text) {
                const auto bytes = parseByteCount(text);
                if (!bytes)
                    throw CLI::ValidationError("--max-bytes",
                                               "expects bytes up to 4G, such as 30000, 32K or 1M, "
                                               "got " +
                                                   text);
                o.panel.maxBytes = *bytes;
            },
            "fail with exit 2, replacing nothing, when the data (the frames' bytes, or the "
            "compressed stream's) would take more; says what would fit. With --player the "
            "limit is at most what an Uno's flash leaves beside the player's own code")
        ->type_name("N");
}

std::string finishPanelOptions(const CLI::App& convert, CliOptions& o) {
    if (o.panel.preset) {
        if (!findPanelPreset(*o.panel.preset))
            return "unknown preset " + *o.panel.preset + "; known: " + presetNames();
        // Whatever is given explicitly wins over the preset.
        PresetGiven& given = o.panel.presetGiven;
        given.rule = convert.count("--rule") > 0;
        given.invert = convert.count("--invert") > 0 || convert.count("--no-invert") > 0;
        given.size = convert.count("--size") > 0;
        given.mark = convert.count("--no-mark") > 0 || convert.count("--mark") > 0;
        // These two also from a settings file.
        given.background = o.rowSettings.count("background") > 0;
        given.lvgl = o.panel.lvgl.has_value();
    }
    if (o.panel.keyEvery > 0 && !o.panel.compress && !o.panel.player)
        return "--key-every applies to --compress";
    if (convert.count("--player-address") > 0 && !o.panel.player)
        return "--player-address applies to --player";
    if (o.panel.player) {
        const PanelPreset* preset = o.panel.preset ? findPanelPreset(*o.panel.preset) : nullptr;
        if (!preset || preset->player == PlayerPanel::None)
            return "--player drives the presets " + playerPresetNames() + "; give one as --preset";
        if (convert.count("--output") > 0)
            return "--player writes its files into DIR; leave out --output";
        if (convert.count("--rule") > 0 || convert.count("--size") > 0 ||
            convert.count("--no-invert") > 0 || convert.count("--invert") > 0)
            return "--player sends the preset's page memory as it is: leave out --rule, --size "
                   "and --invert";
        const std::string sketch = playerSketchName(*o.panel.player);
        if (const std::string problem = playerSketchNameProblem(sketch); !problem.empty())
            return "--player " + *o.panel.player + ": " + problem + ", not \"" + sketch + "\"";
        const std::string name = o.panel.name.value_or(kPlayerArray);
        o.output = (std::filesystem::path(*o.panel.player) / (name + ".h")).string();
        o.panel.compress = true;
        o.panel.progmem = true;
    }
    ModuloRule rule;
    if (parseRuleCodeAnyCase(o.rule, rule)) o.rule = ruleCode(rule);
    if (o.panel.cLayout) o.panel.cLayout = lowerAscii(*o.panel.cLayout);
    return {};
}

std::string applyPanelSettings(const CliOptions& o, WindowSettings& s) {
    s.params.mark = !o.panel.noMark;
    if (o.panel.lvgl) s.cArray.lvgl = *o.panel.lvgl == "none" ? 0 : std::stoi(*o.panel.lvgl);
    const PanelPreset* preset = o.panel.preset ? findPanelPreset(*o.panel.preset) : nullptr;
    if (preset) applyPreset(s, *preset, o.panel.presetGiven);
    s.stream.compress = o.panel.compress;
    s.stream.keyEvery = o.panel.keyEvery;
    s.stream.decoder = !o.panel.noDecoder;
    // A settings file names the panel itself (and --player then wins).
    if (o.panel.player) s.stream.player = preset->player;
    s.stream.playerAddress = static_cast<uint8_t>(o.panel.playerAddress);
    s.maxBytes = o.panel.maxBytes;
    // A player's stream shares an Uno's flash with the player itself.
    if (s.stream.player != PlayerPanel::None) {
        const uint64_t budget = playerStreamBudget(s.stream.player);
        s.maxBytes = s.maxBytes == 0 ? budget : std::min(s.maxBytes, budget);
    }
    const OutputForm form = outputFormOf(s);
    const bool streamText = form.type == "stream" && form.cArray.named();
    if (o.panel.noDecoder && !streamText)
        return "--no-decoder applies to --compress with C output (.c or .h)";
    const bool asked = o.panel.name || o.panel.cLayout || o.panel.progmem;
    if (asked) {
        if (form.type != "c" && !streamText)
            return "--name, --c-layout and --progmem apply to C output (.c, .h or --format c)";
        if (streamText && o.panel.cLayout == std::optional<std::string>("frames"))
            return "--c-layout frames does not apply to --compress: records differ in size";
        // Without a name a .c is still named, LCDData; a .h and a stream take the stem.
        s.cArray.name = o.panel.name.value_or(
            endsWithAnyCase(o.output, ".h") || form.type == "stream" ? "" : "LCDData");
        s.cArray.layout = o.panel.cLayout == std::optional<std::string>("frames") ? CLayout::Frames
                                                                                  : CLayout::Flat;
        s.cArray.progmem = o.panel.progmem;
    }
    const bool lvglAsked = s.cArray.lvgl != 0;
    if (lvglAsked && streamText)
        return "LVGL draws no compressed stream: leave out --compress, or give --lvgl none for "
               "a stream in LVGL's rows";
    if (lvglAsked) {
        const bool cOutput = outputFormOf(s).type == "c";
        // A preset asks for LVGL's images only where it can have them.
        if (!preset || cOutput) {
            if (!cOutput) return "--lvgl applies to C output (.c, .h or --format c)";
            if (ruleCode(ruleOf(s.params)) != kLvglRuleCode)
                return "--lvgl writes LVGL's I1 images, whose rows are " +
                       std::string(kLvglRuleCode) + " (--rule, or --preset lvgl-i1)";
            // LVGL places its images itself (LV_ATTRIBUTE_LARGE_CONST) and
            // draws each from its own descriptor.
            if (o.panel.progmem)
                return "--progmem does not apply to LVGL's images: LVGL places them by "
                       "LV_ATTRIBUTE_LARGE_CONST (--lvgl none for a plain array)";
            if (o.panel.cLayout)
                return "--c-layout does not apply to LVGL's images, one descriptor a frame "
                       "(--lvgl none for a plain array)";
        } else {
            s.cArray.lvgl = 0;
        }
    }
    const OutputForm final = outputFormOf(s);
    const std::string& name = final.cArray.name;
    if (name.empty()) return {};
    const CNameUse use = cNameUseOf(final);
    if (const std::string problem = cNameProblem(name, use); !problem.empty())
        return "--name " + name + " cannot name the C array: " + problem;
    if (final.type == "stream" && final.stream.decoder &&
        std::filesystem::path(o.output).filename() == "glyphex_stream.h")
        return o.output + " is where the decoder glyphex_stream.h goes: name the output "
               "otherwise, or give --no-decoder";
    if (o.append) {
        if (const std::string clash = cNameClash(name, use, identifiersOfFile(o.output));
            !clash.empty())
            return o.output + " already holds " + clash + ", which " + name +
                   " would declare again; give --name another name to append a second array";
    }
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
