/*
 * Folds a preset and a player folder into ordinary settings, then refuses combinations the output
 * cannot take. addPanelConvertOptions stores the two names in o.panel, finishPanelOptions turns
 * them into setting texts, and applyPanelSettings holds the resulting WindowSettings to the
 * output's form. The order matters, because the player's output, compression and panel exist only
 * as texts until those settings are made from them. Both checking stages stop at the first problem
 * and may already have changed what they were passed. runPresets stands apart and prints the
 * preset table.
 */
#include "cli/cli_panel.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "cli/cli_docs.h"
#include "cli/cli_options.h"
#include "core/output_form.h"
#include "core/presets.h"
#include "core/rule_code.h"
#include "core/settings_schema.h"
#include "core/window_settings.h"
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
    // A file that does not open gives an empty set, so an append to a file not yet there meets no
    // name clash in applyPanelSettings.
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::stringstream text;
    // An empty file sets failbit on text here, as nothing was inserted; str() still returns an
    // empty string.
    text << in.rdbuf();
    return cIdentifiersIn(text.str());
}

// The stream's header in a player's folder, and the array it names.
constexpr char kPlayerArray[] = "frames";

}  // namespace

void addPanelConvertOptions(CLI::App& convert, CliOptions& o) {
    std::vector<std::string> names;
    for (const PanelPreset& p : panelPresets()) names.emplace_back(p.name);
    offerValues(convert
        .add_option("--preset", o.panel.preset,
                    "panel or library preset: sets --rule, --invert and --size, leaves out "
                    "the mark and lays transparent pictures on --background unlit, unless "
                    "given (glyphex-cli presets lists them)")
        ->type_name("NAME")
        ->check([](const std::string& name) {
            return findPanelPreset(name) ? std::string()
                                         : "unknown preset " + name + "; known: " + presetNames();
        }), names);
    convert
        .add_option("--player", o.panel.player,
                    "write an Arduino sketch folder DIR that plays the clip on an SSD1306, "
                    "SH1106 or SSD1309 over I2C, or an SSD1306 over SPI (--player-bus), or a "
                    "QMK keymap's module (--player-kind qmk), with a --preset for the panel")
        ->type_name("DIR");
}

// The preset's texts go in first, since the portrait swap below needs its width and height; the
// player then fixes the output and the stream. A refusal may come after some settings have been
// written, so o is fit for use only when the result is empty.
std::string finishPanelOptions(CliOptions& o) {
    // Whatever the command line gives wins over the preset.
    const auto fill = [&o](const char* key, const std::string& value) {
        // Writing to settings leaves given alone, so gave() goes on telling what the command line
        // said: a preset's width does not trip the player's check on --size below. A text that
        // settings already holds from elsewhere is overwritten.
        if (!o.gave(key)) o.settings[key] = value;
    };
    const PanelPreset* preset = o.panel.preset ? findPanelPreset(*o.panel.preset) : nullptr;
    if (o.panel.preset) {
        if (!preset) return "unknown preset " + *o.panel.preset + "; known: " + presetNames();
        // --size gives width and height together.
        for (const auto& [key, value] : presetTexts(*preset)) fill(key.c_str(), value);
    }
    if (o.gave("player-address") && !o.panel.player)
        return "--player-address applies to --player";
    if (o.gave("decode-budget") && !o.panel.player)
        return "--decode-budget applies to --player: the budget is the sketch's";
    // Compared in lower case, so QMK and qmk select the same kind; a kind given nowhere counts as
    // arduino.
    const bool qmk = lowerAscii(o.text("player-kind", "arduino")) == "qmk";
    // Has an effect here for QMK only, where portrait turns a 128x64 preset into 64x128.
    const bool portrait = lowerAscii(o.text("player-layout", "landscape")) == "portrait";
    if (o.panel.player) {
        const PlayerPanel panel = preset ? preset->player : PlayerPanel::None;
        if (panel == PlayerPanel::None)
            return "--player drives the presets " + playerPresetNames() + "; give one as --preset";
        if (o.gave("output")) return "--player writes its files into DIR; leave out --output";
        if (o.gave("rule") || o.gave("width") || o.gave("invert"))
            return "--player sends the preset's page memory as it is: leave out --rule, --size "
                   "and --invert";
        if (qmk && panel != PlayerPanel::Ssd1306)
            return "--player-kind qmk draws through QMK's driver for an SSD1306: give an ssd1306 "
                   "--preset";
        if (lowerAscii(o.text("player-bus", "i2c")) == "spi" && o.gave("player-address"))
            return "--player-address applies to I2C: leave it out with --player-bus spi";
        if (qmk && o.gave("player-address"))
            return "--player-kind qmk: QMK's driver has the panel's address "
                   "(OLED_DISPLAY_ADDRESS in config.h); leave out --player-address";
        // A portrait frame is the panel's page memory turned a quarter, as
        // QMK's driver keeps its buffer for OLED_ROTATION_90.
        if (qmk && portrait) std::swap(o.settings["width"], o.settings["height"]);
        const std::string sketch = playerSketchName(*o.panel.player);
        // The name is examined for either kind, but a problem with it counts only for an Arduino
        // sketch; a QMK module's folder may have a name that a sketch could not.
        if (const std::string problem = playerSketchNameProblem(sketch);
            !qmk && !problem.empty())
            return "--player " + *o.panel.player + ": " + problem + ", not \"" + sketch + "\"";
        // A name given as empty falls back too, so DIR clip yields clip/frames.h, and with --name
        // logo it yields clip/logo.h.
        const std::string name = o.text("name", kPlayerArray);
        o.settings["output"] =
            (std::filesystem::path(*o.panel.player) / ((name.empty() ? kPlayerArray : name) + ".h"))
                .string();
        o.settings["compress"] = "1";
        o.settings["progmem"] = "1";
        o.settings["player-panel"] = choiceName("player-panel", static_cast<int>(panel));
    }
    return {};
}

// Goes from the player's rules to the form of the output, then to the C options and last to the
// array's name, since the later parts rely on what the earlier ones settled. The name and lvgl may
// be adjusted in s on the way, before the final form is taken.
std::string applyPanelSettings(const CliOptions& o, WindowSettings& s) {
    if (s.stream.keyEvery > 0 && !s.stream.compress) return "--key-every applies to --compress";
    const StreamStyle& play = s.stream;
    if (play.player == PlayerPanel::None && play.playerBus != PlayerBus::I2c)
        return "--player-bus spi applies to --player";
    if (play.player == PlayerPanel::None && play.playerKind != PlayerKind::Arduino)
        return "--player-kind qmk applies to --player";
    // asks() also counts a settings file's value, but only one that differs from the default, so a
    // file that merely spells out the default layout is not refused.
    if (o.asks("player-layout") &&
        (play.player == PlayerPanel::None || play.playerKind != PlayerKind::Qmk))
        return "--player-layout applies to --player with --player-kind qmk";
    if (play.playerBus == PlayerBus::Spi && play.playerKind == PlayerKind::Qmk)
        return "--player-kind qmk: QMK's driver picks the bus (OLED_TRANSPORT in rules.mk); "
               "leave out --player-bus";
    // A run without a player has already returned at the first bus check, so play.player is a real
    // panel here and the message need only speak of the preset.
    if (play.playerBus == PlayerBus::Spi && play.player != PlayerPanel::Ssd1306)
        return "--player-bus spi drives an SSD1306: give an ssd1306 --preset";
    if (o.asks("board") &&
        (play.player == PlayerPanel::None || play.playerKind != PlayerKind::Arduino))
        return "--board applies to --player's Arduino sketch (a QMK keyboard's build knows "
               "what its firmware leaves)";
    // A sketch's stream shares the board's flash with the sketch itself; a
    // QMK module's the keyboard's, which only its build knows.
    s.maxBytes = boundedByPlayer(s.maxBytes, play);
    // The form the output takes by its name alone, before any C option.
    WindowSettings plain = s;
    plain.cArray = CArrayStyle{};
    const OutputForm form = outputFormOf(plain);
    // True for a compressed stream written as C text, judged with the C options cleared so that
    // they cannot influence the answer.
    const bool streamText = form.type == "stream" && form.cArray.named();
    if (!s.stream.decoder && !streamText)
        return "--no-decoder applies to --compress with C output (.c or .h)";
    const bool frames = s.cArray.layout == CLayout::Frames;
    const bool asked = o.asks("name") || o.asks("c-layout") || s.cArray.progmem;
    if (asked) {
        if (form.type != "c" && !streamText)
            return "--name, --c-layout and --progmem apply to C output (.c, .h or --format c)";
        if (streamText && frames)
            return "--c-layout frames does not apply to --compress: records differ in size";
        // Without a name a .c is still named, LCDData; a .h and a stream take the stem.
        if (s.cArray.name.empty())
            s.cArray.name =
                endsWithAnyCase(o.output(), ".h") || form.type == "stream" ? "" : "LCDData";
    }
    const bool lvglAsked = s.cArray.lvgl != 0;
    // Refused even when the preset brought LVGL in, whereas for other output that is not C the
    // preset's LVGL is quietly dropped below.
    if (lvglAsked && streamText)
        return "LVGL draws no compressed stream: leave out --compress, or give --lvgl none for "
               "a stream in LVGL's rows";
    if (lvglAsked) {
        const bool cOutput = form.type == "c";
        // A preset asks for LVGL's images only where it can have them.
        if (o.panel.preset && !cOutput && !o.gave("lvgl")) {
            s.cArray.lvgl = 0;
        } else {
            if (!cOutput) return "--lvgl applies to C output (.c, .h or --format c)";
            if (ruleCode(ruleOf(s.params)) != kLvglRuleCode)
                return "--lvgl writes LVGL's I1 images, whose rows are " +
                       std::string(kLvglRuleCode) + " (--rule, or --preset lvgl-i1)";
            // LVGL places its images itself (LV_ATTRIBUTE_LARGE_CONST) and
            // draws each from its own descriptor.
            if (s.cArray.progmem)
                return "--progmem does not apply to LVGL's images: LVGL places them by "
                       "LV_ATTRIBUTE_LARGE_CONST (--lvgl none for a plain array)";
            if (o.asks("c-layout"))
                return "--c-layout does not apply to LVGL's images, one descriptor a frame "
                       "(--lvgl none for a plain array)";
        }
    }
    // Worked out afresh, because form left the C options out and the name and lvgl may have
    // changed since.
    const OutputForm final = outputFormOf(s);
    const std::string& name = final.cArray.name;
    if (name.empty()) return {};
    const CNameUse use = cNameUseOf(final);
    if (const std::string problem = cNameProblem(name, use); !problem.empty())
        return "--name " + name + " cannot name the C array: " + problem;
    // Only the last part of the path counts, so out/glyphex_stream.h is refused as well.
    if (final.type == "stream" && final.stream.decoder &&
        std::filesystem::path(o.output()).filename() == "glyphex_stream.h")
        return o.output() + " is where the decoder glyphex_stream.h goes: name the output "
               "otherwise, or give --no-decoder";
    if (s.append) {
        if (const std::string clash = cNameClash(name, use, identifiersOfFile(o.output()));
            !clash.empty())
            return o.output() + " already holds " + clash + ", which " + name +
                   " would declare again; give --name another name to append a second array";
    }
    return {};
}

int runPresets() {
    std::printf("%-16s %-14s %-8s %-8s %s\n", "preset", "rule", "1 bit", "size", "for");
    for (const PanelPreset& p : panelPresets()) {
        const std::string size = std::to_string(p.width) + "x" + std::to_string(p.height);
        // The temporary string from ruleCode lives until printf returns, so its c_str() holds for
        // the whole call.
        std::printf("%-16s %-14s %-8s %-8s %s\n", p.name, ruleCode(p.rule).c_str(),
                    p.setBit == SetBit::Lit ? "lit" : "dark", size.c_str(), p.what);
    }
    std::printf("\nOur 1 bit is a dark pixel: presets whose 1 bit is lit set --invert.\n");
    return 0;
}
