#include "core/settings_schema.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/settings_rules.h"
#include "core/settings_text.h"
#include "encode/c_array_writer.h"
#include "encode/modulo_rule.h"
#include "encode/output_writer.h"
#include "imaging/binarise.h"
#include "types/ascii_case.h"
#include "types/output_fit.h"

namespace {

using Refusal = std::optional<std::string>;

// A whole decimal number and nothing else; a partly numeric value is damage.
bool readNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = cNumber(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

Refusal numberIn(const std::string& text, const SettingSpec& spec, double& value,
                 bool zeroAllowed = false) {
    if (!readNumber(text, value)) return "expects a number, got \"" + text + "\"";
    if (zeroAllowed && value == 0) return std::nullopt;
    if (!withinSpec(spec, value)) return "must lie within " + rangeText(spec) + ", got " + text;
    if (spec.step == 1 && value != std::trunc(value)) return "takes whole numbers, got " + text;
    return std::nullopt;
}

Refusal numberIn(const std::string& text, Setting which, double& value, bool zeroAllowed = false) {
    return numberIn(text, settingSpec(which), value, zeroAllowed);
}

// A number held to the range its own row gives.
Refusal numberIn(const std::string& text, const char* key, double& value) {
    return numberIn(text, *findSetting(key)->spec, value);
}

Refusal flagIn(const std::string& text, bool& value) {
    if (text != "0" && text != "1") return "expects 0 or 1, got \"" + text + "\"";
    value = text == "1";
    return std::nullopt;
}

const char* flagText(bool on) { return on ? "1" : "0"; }

// The enum names of a row, looked up by the row's key at the time of a call.
Refusal nameIn(std::string_view key, const std::string& text, int& index) {
    const SettingRow* row = findSetting(key);
    for (size_t i = 0; row && i < row->names.size(); ++i) {
        if (row->names[i] == text) {
            index = static_cast<int>(i);
            return std::nullopt;
        }
    }
    return "expects " + (row ? valuesText(*row) : std::string("a known name")) + ", got \"" + text +
           "\"";
}

std::string nameOf(std::string_view key, int index) {
    const SettingRow* row = findSetting(key);
    if (!row || index < 0 || static_cast<size_t>(index) >= row->names.size()) return {};
    return std::string(row->names[static_cast<size_t>(index)]);
}

std::vector<std::string_view> algorithmNames() {
    std::vector<std::string_view> names;
    for (int i = 0; i < algorithmCount(); ++i)
        names.emplace_back(algorithmOf(static_cast<BinariseAlgorithm>(i)).name);
    return names;
}

std::vector<std::string_view> formatNames() {
    // The writers' table, and "h": C text in a header.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = outputTypeNames();
        n.emplace_back("h");
        return n;
    }();
    return {names.begin(), names.end()};
}

ModuloRule ruleOf(const WindowSettings& s) {
    return {s.params.scanMode, s.params.scanDirection, s.params.bitOrder, s.params.pixelOrder};
}

std::vector<SettingRow> makeSchema() {
    using K = SettingKind;
    return {
        {"source",
         K::Path,
         "SOURCE",
         "source video or picture",
         {},
         {},
         [](const WindowSettings& s) { return s.sourcePath; },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             s.sourcePath = v;
             return std::nullopt;
         }},
        {"output",
         K::Path,
         "--output",
         "output file; - for stdout",
         {},
         {},
         [](const WindowSettings& s) { return s.outputPath; },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             s.outputPath = v;
             return std::nullopt;
         }},
        {"format",
         K::Enum,
         "--format",
         "output type (default: from the output's extension; h is C text in a header)",
         formatNames(),
         {},
         [](const WindowSettings& s) {
             // A type no writer knows is raw data, as an empty one is.
             const std::string type = lowerAscii(s.outputType);
             for (const std::string_view name : formatNames())
                 if (type == name) return type;
             return std::string();
         },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             int index = 0;
             // Empty: the output's extension decides.
             if (!v.empty()) {
                 if (auto refusal = nameIn("format", lowerAscii(v), index)) return refusal;
             }
             s.outputType = lowerAscii(v);
             return std::nullopt;
         }},
        {"append",
         K::Flag,
         "--append",
         "append to the output",
         {},
         {},
         [](const WindowSettings& s) -> std::string { return flagText(s.append); },
         [](WindowSettings& s, const std::string& v) { return flagIn(v, s.append); }},
        // Stored only when the user set them: 0 is the source's first frame
        // and its end, so a file made on one clip takes the whole of the next.
        {"start",
         K::Number,
         "--start",
         "start of the time range in seconds (0: the source's start)",
         {},
         settingSpec(Setting::StartTime),
         [](const WindowSettings& s) { return s.startSet ? s.startTimeText : std::string("0"); },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             double n = 0;
             if (auto refusal = numberIn(v, Setting::StartTime, n)) return refusal;
             s.startSet = n > 0;
             s.startTimeText =
                 s.startSet ? fixedText(n, 3) : secondsText(s.firstFrame, s.probedRate);
             return std::nullopt;
         }},
        {"end",
         K::Number,
         "--end",
         "end of the time range in seconds (0: the source's end)",
         {},
         settingSpec(Setting::EndTime),
         [](const WindowSettings& s) { return s.endSet ? s.endTimeText : std::string("0"); },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             double n = 0;
             if (auto refusal = numberIn(v, Setting::EndTime, n)) return refusal;
             s.endSet = n > 0;
             s.endTimeText =
                 s.endSet
                     ? fixedText(n, 3)
                     : secondsText(static_cast<uint32_t>(std::max(0, s.frameCount)), s.probedRate);
             return std::nullopt;
         }},
        // Stored only when the user set one, so a file made on one clip does
        // not slow down the next: 0 is "as probed".
        {"source-rate",
         K::Number,
         "--source-rate",
         "source frame rate (0: as probed)",
         {},
         settingSpec(Setting::SourceRate),
         [](const WindowSettings& s) {
             return shortestText(s.sourceRate == s.probedRate ? 0 : s.sourceRate);
         },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             double n = 0;
             if (auto refusal = numberIn(v, Setting::SourceRate, n, true)) return refusal;
             s.sourceRate = n;
             return std::nullopt;
         }},
        {"crop-enabled",
         K::Flag,
         "--crop",
         "the crop applies",
         {},
         {},
         [](const WindowSettings& s) -> std::string { return flagText(s.cropEnabled); },
         [](WindowSettings& s, const std::string& v) { return flagIn(v, s.cropEnabled); }},
        {"crop",
         K::Text,
         "--crop",
         "crop rectangle in source pixels, X,Y,W,H",
         {},
         {},
         [](const WindowSettings& s) {
             return std::to_string(s.cropX) + "," + std::to_string(s.cropY) + "," +
                    std::to_string(s.cropWidth) + "," + std::to_string(s.cropHeight);
         },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             uint32_t c[4] = {};
             size_t at = 0;
             for (int i = 0; i < 4; ++i) {
                 const size_t comma = v.find(',', at);
                 if ((comma == std::string::npos) != (i == 3))
                     return "expects X,Y,W,H, got \"" + v + "\"";
                 std::string part = v.substr(at, comma == std::string::npos ? v.npos : comma - at);
                 while (!part.empty() && (part.front() == ' ' || part.front() == '\t'))
                     part.erase(0, 1);
                 while (!part.empty() && (part.back() == ' ' || part.back() == '\t'))
                     part.pop_back();
                 double n = 0;
                 if (!readNumber(part, n) || n < 0 || n > 4294967295.0 || n != std::trunc(n))
                     return "expects four whole numbers X,Y,W,H, got \"" + v + "\"";
                 c[i] = static_cast<uint32_t>(n);
                 at = comma + 1;
             }
             s.cropX = c[0];
             s.cropY = c[1];
             s.cropWidth = c[2];
             s.cropHeight = c[3];
             return std::nullopt;
         }},
        {"width",
         K::Number,
         "--size",
         "output width in pixels",
         {},
         settingSpec(Setting::OutWidth),
         [](const WindowSettings& s) { return std::to_string(s.params.outWidth); },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             double n = 0;
             if (auto refusal = numberIn(v, Setting::OutWidth, n)) return refusal;
             s.params.outWidth = static_cast<uint32_t>(n);
             return std::nullopt;
         }},
        {"height",
         K::Number,
         "--size",
         "output height in pixels",
         {},
         settingSpec(Setting::OutHeight),
         [](const WindowSettings& s) { return std::to_string(s.params.outHeight); },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             double n = 0;
             if (auto refusal = numberIn(v, Setting::OutHeight, n)) return refusal;
             s.params.outHeight = static_cast<uint32_t>(n);
             return std::nullopt;
         }},
        {"rate",
         K::Number,
         "--rate",
         "output frame rate",
         {},
         settingSpec(Setting::OutputRate),
         [](const WindowSettings& s) { return shortestText(s.outputRate); },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             double n = 0;
             if (auto refusal = numberIn(v, Setting::OutputRate, n)) return refusal;
             s.outputRate = n;
             return std::nullopt;
         }},
        {"rule",
         K::Text,
         "--rule",
         "modulo rule code, such as MHBH-LURD-L-N",
         {},
         {},
         [](const WindowSettings& s) { return ruleCode(ruleOf(s)); },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             ModuloRule rule;
             if (!parseRuleCodeAnyCase(v, rule))
                 return "expects a code such as MHBH-LURD-L-N, got \"" + v + "\"";
             s.params.scanMode = rule.scanMode;
             s.params.scanDirection = rule.scanDirection;
             s.params.bitOrder = rule.bitOrder;
             s.params.pixelOrder = rule.pixelOrder;
             return std::nullopt;
         }},
        {"algorithm",
         K::Enum,
         "--algorithm",
         "binarisation algorithm",
         algorithmNames(),
         {},
         [](const WindowSettings& s) { return std::string(algorithmOf(s.algorithm).name); },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             int index = 0;
             if (auto refusal = nameIn("algorithm", v, index)) return refusal;
             s.algorithm = static_cast<BinariseAlgorithm>(index);
             return std::nullopt;
         }},
        // Its range depends on the algorithm: held to it once both are read.
        {"gray",
         K::Number,
         "--gray",
         "gray level",
         {},
         {},
         [](const WindowSettings& s) { return shortestText(s.params.grayLevel); },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             double n = 0;
             if (!readNumber(v, n)) return "expects a number, got \"" + v + "\"";
             s.params.grayLevel = n;
             return std::nullopt;
         }},
        {"threshold",
         K::Number,
         "--threshold",
         "threshold",
         {},
         settingSpec(Setting::Threshold),
         [](const WindowSettings& s) { return shortestText(s.params.threshold); },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             double n = 0;
             if (auto refusal = numberIn(v, Setting::Threshold, n)) return refusal;
             s.params.threshold = n;
             return std::nullopt;
         }},
        {"invert",
         K::Flag,
         "--invert",
         "invert the frames",
         {},
         {},
         [](const WindowSettings& s) -> std::string { return flagText(s.params.invert); },
         [](WindowSettings& s, const std::string& v) { return flagIn(v, s.params.invert); }},
        {"mark",
         K::Flag,
         "--no-mark",
         "stamp the Glyphex mark in every frame's corner",
         {},
         {},
         [](const WindowSettings& s) -> std::string { return flagText(s.params.mark); },
         [](WindowSettings& s, const std::string& v) { return flagIn(v, s.params.mark); }},
        {"hold",
         K::Number,
         "--hold",
         "held diffusion band in gray levels (0: off); for floyd-steinberg, atkinson and "
         "sierra-lite: damps flicker",
         {},
         settingSpec(Setting::HoldBand),
         [](const WindowSettings& s) { return std::to_string(s.params.holdBand); },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             double n = 0;
             if (auto refusal = numberIn(v, "hold", n)) return refusal;
             s.params.holdBand = static_cast<int32_t>(n);
             return std::nullopt;
         },
         CliForm::ByRow},
        {"brightness",
         K::Number,
         "--brightness",
         "brightness, gray levels added",
         {},
         settingSpec(Setting::Brightness),
         [](const WindowSettings& s) { return shortestText(s.params.brightness); },
         [](WindowSettings& s, const std::string& v) {
             return numberIn(v, "brightness", s.params.brightness);
         },
         CliForm::ByRow},
        {"contrast",
         K::Number,
         "--contrast",
         "contrast, a factor about mid-gray",
         {},
         settingSpec(Setting::Contrast),
         [](const WindowSettings& s) { return shortestText(s.params.contrast); },
         [](WindowSettings& s, const std::string& v) {
             return numberIn(v, "contrast", s.params.contrast);
         },
         CliForm::ByRow},
        {"gamma",
         K::Number,
         "--gamma",
         "gamma (above 1 lightens the mid-tones)",
         {},
         settingSpec(Setting::Gamma),
         [](const WindowSettings& s) { return shortestText(s.params.gamma); },
         [](WindowSettings& s, const std::string& v) {
             return numberIn(v, "gamma", s.params.gamma);
         },
         CliForm::ByRow},
        {"auto-levels",
         K::Flag,
         "--auto-levels",
         "stretch each frame's 1st..99th percentile of gray to the full range",
         {},
         {},
         [](const WindowSettings& s) -> std::string { return flagText(s.params.autoLevels); },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             bool on = false;
             if (auto refusal = flagIn(v, on)) return refusal;
             s.params.autoLevels = on;
             return std::nullopt;
         },
         CliForm::ByRow},
        {"fit",
         K::Enum,
         "--fit",
         "stretch (to the output size), fit (aspect kept, bars) or fill (aspect kept, the "
         "centre cut)",
         {"stretch", "fit", "fill"},
         {},
         [](const WindowSettings& s) { return nameOf("fit", static_cast<int>(s.params.fit)); },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             int index = 0;
             if (auto refusal = nameIn("fit", v, index)) return refusal;
             s.params.fit = static_cast<OutputFit>(index);
             return std::nullopt;
         },
         CliForm::ByRow},
        {"bar-color",
         K::Enum,
         "--bar-color",
         "the colour of --fit fit's bars",
         {"black", "white"},
         {},
         [](const WindowSettings& s) { return nameOf("bar-color", s.params.barLevel == 255); },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             int index = 0;
             if (auto refusal = nameIn("bar-color", v, index)) return refusal;
             s.params.barLevel = index == 1 ? 255 : 0;
             return std::nullopt;
         },
         CliForm::ByRow},
        {"background",
         K::Enum,
         "--background",
         "what a transparent picture lies on: white, black, or lit or unlit (the colour that "
         "turns a panel's pixel on or leaves it off, with --invert as given); with a --preset "
         "unlit",
         {"white", "black", "lit", "unlit"},
         {},
         [](const WindowSettings& s) { return nameOf("background", int(s.background)); },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             int index = 0;
             if (auto refusal = nameIn("background", v, index)) return refusal;
             s.background = static_cast<StillBackground>(index);
             return std::nullopt;
         },
         CliForm::ByRow},
        {"name",
         K::Text,
         "--name",
         "C array name (C output; a .h defaults to its file's stem)",
         {},
         {},
         [](const WindowSettings& s) { return s.cArray.name; },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             if (const std::string problem = cNameProblem(v); !v.empty() && !problem.empty())
                 return "must be a C identifier, got \"" + v + "\": " + problem;
             s.cArray.name = v;
             return std::nullopt;
         }},
        {"c-layout",
         K::Enum,
         "--c-layout",
         "flat: one array of every byte; frames: NAME[frame][byte] (C output)",
         {"flat", "frames"},
         {},
         [](const WindowSettings& s) {
             return nameOf("c-layout", s.cArray.layout == CLayout::Frames);
         },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             int index = 0;
             if (auto refusal = nameIn("c-layout", v, index)) return refusal;
             s.cArray.layout = index == 1 ? CLayout::Frames : CLayout::Flat;
             return std::nullopt;
         }},
        {"progmem",
         K::Flag,
         "--progmem",
         "place the array in AVR flash (PROGMEM; still compiles elsewhere)",
         {},
         {},
         [](const WindowSettings& s) -> std::string { return flagText(s.cArray.progmem); },
         [](WindowSettings& s, const std::string& v) { return flagIn(v, s.cArray.progmem); }},
        {"lvgl",
         K::Enum,
         "--lvgl",
         "write every frame as an LVGL 8 or 9 I1 image with its palette and descriptor "
         "(C output, rule MHBH-LURD-M-N; --preset lvgl-i1 means 9)",
         {"none", "8", "9"},
         {},
         [](const WindowSettings& s) {
             return nameOf("lvgl", s.cArray.lvgl == 8 ? 1 : s.cArray.lvgl == 9 ? 2 : 0);
         },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             int index = 0;
             if (auto refusal = nameIn("lvgl", v, index)) return refusal;
             s.cArray.lvgl = index == 1 ? 8 : index == 2 ? 9 : 0;
             return std::nullopt;
         }},
        {"compress",
         K::Flag,
         "--compress",
         "write the compressed frame stream",
         {},
         {},
         [](const WindowSettings& s) -> std::string { return flagText(s.stream.compress); },
         [](WindowSettings& s, const std::string& v) { return flagIn(v, s.stream.compress); }},
        {"key-every",
         K::Number,
         "--key-every",
         "with compress: a key frame at least every N frames (0: the first only)",
         {},
         SettingSpec{0, 65535, 0, 0, 1},
         [](const WindowSettings& s) { return std::to_string(s.stream.keyEvery); },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             double n = 0;
             if (auto refusal = numberIn(v, "key-every", n)) return refusal;
             s.stream.keyEvery = static_cast<uint32_t>(n);
             return std::nullopt;
         }},
        {"decoder",
         K::Flag,
         "--no-decoder",
         "with compress and C output: write glyphex_stream.h beside it",
         {},
         {},
         [](const WindowSettings& s) -> std::string { return flagText(s.stream.decoder); },
         [](WindowSettings& s, const std::string& v) { return flagIn(v, s.stream.decoder); }},
        {"max-bytes",
         K::Number,
         "--max-bytes",
         "the most bytes the data may take (0: no limit)",
         {},
         SettingSpec{0, 4294967296.0, 0, 0, 1},
         [](const WindowSettings& s) { return std::to_string(s.maxBytes); },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             double n = 0;
             if (auto refusal = numberIn(v, "max-bytes", n)) return refusal;
             s.maxBytes = static_cast<uint64_t>(n);
             return std::nullopt;
         }},
        // --player's sketch beside C text: the panel its --preset names.
        {"player-panel",
         K::Enum,
         "--player",
         "the panel the player sketch beside the C text drives (none: no sketch)",
         {"none", "ssd1306", "sh1106", "ssd1309"},
         {},
         [](const WindowSettings& s) {
             return nameOf("player-panel", static_cast<int>(s.stream.player));
         },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             int index = 0;
             if (auto refusal = nameIn("player-panel", v, index)) return refusal;
             s.stream.player = static_cast<PlayerPanel>(index);
             return std::nullopt;
         }},
        {"player-address",
         K::Number,
         "--player-address",
         "the player's panel's 7-bit I2C address",
         {},
         SettingSpec{0x08, 0x77, 0x3C, 0x3C, 1},
         [](const WindowSettings& s) { return std::to_string(s.stream.playerAddress); },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             double n = 0;
             if (auto refusal = numberIn(v, "player-address", n)) return refusal;
             s.stream.playerAddress = static_cast<uint8_t>(n);
             return std::nullopt;
         }},
        {"player-bus",
         K::Enum,
         "--player-bus",
         "how --player's sketch reaches an SSD1306: i2c (Wire), or spi (hardware SPI; chip "
         "select, data/command and reset on pins 10, 9 and 8)",
         {"i2c", "spi"},
         {},
         [](const WindowSettings& s) {
             return nameOf("player-bus", static_cast<int>(s.stream.playerBus));
         },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             int index = 0;
             if (auto refusal = nameIn("player-bus", v, index)) return refusal;
             s.stream.playerBus = static_cast<PlayerBus>(index);
             return std::nullopt;
         },
         CliForm::ByRow},
        {"player-kind",
         K::Enum,
         "--player-kind",
         "what --player writes: arduino (a sketch folder) or qmk (glyphex_anim.c and .h for a QMK "
         "keymap's OLED, with an ssd1306 --preset)",
         {"arduino", "qmk"},
         {},
         [](const WindowSettings& s) {
             return nameOf("player-kind", static_cast<int>(s.stream.playerKind));
         },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             int index = 0;
             if (auto refusal = nameIn("player-kind", v, index)) return refusal;
             s.stream.playerKind = static_cast<PlayerKind>(index);
             return std::nullopt;
         },
         CliForm::ByRow},
        {"source-pane-fit",
         K::Enum,
         "",
         "how the window's source pane shows the frame",
         {"auto", "fill", "centre"},
         {},
         [](const WindowSettings& s) {
             return nameOf("source-pane-fit", static_cast<int>(s.inputFit));
         },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             int index = 0;
             if (auto refusal = nameIn("source-pane-fit", v, index)) return refusal;
             s.inputFit = static_cast<FitMode>(index);
             return std::nullopt;
         }},
        {"result-pane-fit",
         K::Enum,
         "",
         "how the window's result pane shows the frame",
         {"auto", "fill", "centre"},
         {},
         [](const WindowSettings& s) {
             return nameOf("result-pane-fit", static_cast<int>(s.outputFit));
         },
         [](WindowSettings& s, const std::string& v) -> Refusal {
             int index = 0;
             if (auto refusal = nameIn("result-pane-fit", v, index)) return refusal;
             s.outputFit = static_cast<FitMode>(index);
             return std::nullopt;
         }},
    };
}

}  // namespace

std::span<const SettingRow> settingsSchema() {
    static const std::vector<SettingRow> rows = makeSchema();
    return rows;
}

const SettingRow* findSetting(std::string_view key) {
    for (const SettingRow& row : settingsSchema())
        if (key == row.key) return &row;
    return nullptr;
}

std::string valuesText(const SettingRow& row) {
    switch (row.kind) {
        case SettingKind::Enum: {
            std::string text = "one of ";
            for (size_t i = 0; i < row.names.size(); ++i)
                text += (i == 0 ? "" : ", ") + std::string(row.names[i]);
            return text;
        }
        case SettingKind::Flag:
            return "0 or 1";
        case SettingKind::Number:
            return row.spec ? rangeText(*row.spec) : "a number";
        case SettingKind::Text:
        case SettingKind::Path:
            break;
    }
    return "a text";
}
