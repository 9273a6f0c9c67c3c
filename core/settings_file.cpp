#include "core/settings_file.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "core/setting_specs.h"
#include "core/settings_levels.h"
#include "core/settings_rules.h"
#include "core/settings_text.h"
#include "encode/modulo_rule.h"
#include "imaging/binarise.h"
#include "types/output_fit.h"
#include "types/rate.h"

namespace {

constexpr const char* kFormatKey = "glyphex-settings";

const char* const kOutputFits[] = {"stretch", "fit", "fill"};  // OutputFit order
const char* const kPaneFits[] = {"auto", "fill", "centre"};    // FitMode order
const char* const kLayouts[] = {"flat", "frames"};             // CLayout order

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// A whole decimal number and nothing else; a partly numeric value is damage.
bool readNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = cNumber(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

bool readFlag(const std::string& text, bool& value) {
    if (text != "0" && text != "1") return false;
    value = text == "1";
    return true;
}

template <size_t N>
bool readName(const std::string& text, const char* const (&names)[N], int& index) {
    for (size_t i = 0; i < N; ++i) {
        if (text == names[i]) {
            index = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

uint32_t heldTo(Setting which, double value) {
    return static_cast<uint32_t>(std::lround(clampToSpec(settingSpec(which), value)));
}

// A rate of 0 stays (a source rate of 0 means "as probed"), as in the fields.
double heldRate(Setting which, double value) {
    return value > 0 ? clampToSpec(settingSpec(which), value) : 0;
}

// One key's value into the record; false when the value cannot be read.
bool applyValue(const std::string& key, const std::string& v, WindowSettings& s,
                std::optional<double>& gray, std::optional<double>& threshold) {
    double n = 0;
    int index = 0;
    if (key == "source") return s.sourcePath = v, true;
    if (key == "output") return s.outputPath = v, true;
    if (key == "format") return s.outputType = v, true;
    if (key == "append") return readFlag(v, s.append);
    if (key == "source-rate") {
        if (!readNumber(v, n)) return false;
        s.sourceRate = heldRate(Setting::SourceRate, n);
        return true;
    }
    if (key == "start" || key == "end") {
        if (!readNumber(v, n)) return false;
        const SettingSpec& spec =
            settingSpec(key == "start" ? Setting::StartTime : Setting::EndTime);
        (key == "start" ? s.startTimeText : s.endTimeText) = fixedText(clampToSpec(spec, n), 3);
        return true;
    }
    if (key == "crop-enabled") return readFlag(v, s.cropEnabled);
    if (key == "crop") {
        double c[4];
        std::istringstream in(v);
        std::string part;
        for (double& value : c) {
            if (!std::getline(in, part, ',') || !readNumber(trimmed(part), value) || value < 0 ||
                value > 4294967295.0)
                return false;
        }
        if (std::getline(in, part)) return false;
        s.cropX = static_cast<uint32_t>(c[0]);
        s.cropY = static_cast<uint32_t>(c[1]);
        s.cropWidth = static_cast<uint32_t>(c[2]);
        s.cropHeight = static_cast<uint32_t>(c[3]);
        return true;
    }
    if (key == "width" || key == "height" || key == "rate") {
        if (!readNumber(v, n)) return false;
        if (key == "width") s.outWidth = heldTo(Setting::OutWidth, n);
        if (key == "height") s.outHeight = heldTo(Setting::OutHeight, n);
        if (key == "rate") s.outputRate = heldRate(Setting::OutputRate, n);
        return true;
    }
    if (key == "algorithm") {
        for (int i = 0; i < kAlgorithmCount; ++i) {
            const auto algorithm = static_cast<BinariseAlgorithm>(i);
            if (v == binariseInfo(algorithm).name) {
                s.algorithm = algorithm;
                return true;
            }
        }
        return false;
    }
    if (key == "gray" || key == "threshold") {
        if (!readNumber(v, n)) return false;
        (key == "gray" ? gray : threshold) = n;
        return true;
    }
    if (key == "invert") return readFlag(v, s.invert);
    if (key == "mark") return readFlag(v, s.mark);
    if (key == "rule") {
        ModuloRule rule;
        if (!parseRuleCodeAnyCase(v, rule)) return false;
        s.params.scanMode = rule.scanMode;
        s.params.scanDirection = rule.scanDirection;
        s.params.bitOrder = rule.bitOrder;
        s.params.pixelOrder = rule.pixelOrder;
        return true;
    }
    for (const auto& [which, field] : {std::pair{Setting::Brightness, &s.params.brightness},
                                       std::pair{Setting::Contrast, &s.params.contrast},
                                       std::pair{Setting::Gamma, &s.params.gamma}}) {
        if (key == settingSpec(which).key) {
            if (!readNumber(v, n)) return false;
            *field = clampToSpec(settingSpec(which), n);
            return true;
        }
    }
    if (key == settingSpec(Setting::HoldBand).key) {
        if (!readNumber(v, n)) return false;
        s.params.holdBand = static_cast<int32_t>(heldTo(Setting::HoldBand, n));
        return true;
    }
    if (key == "auto-levels") {
        bool on = false;
        if (!readFlag(v, on)) return false;
        s.params.autoLevels = on ? 1 : 0;
        return true;
    }
    if (key == "fit") {
        if (!readName(v, kOutputFits, index)) return false;
        s.params.fit = index;
        return true;
    }
    if (key == "bar-color") {
        if (v != "black" && v != "white") return false;
        s.params.barLevel = v == "white" ? 255 : 0;
        return true;
    }
    if (key == "source-pane-fit" || key == "result-pane-fit") {
        if (!readName(v, kPaneFits, index)) return false;
        (key == "source-pane-fit" ? s.inputFit : s.outputFit) = static_cast<FitMode>(index);
        return true;
    }
    if (key == "name") return s.cArray.name = v, true;
    if (key == "c-layout") {
        if (!readName(v, kLayouts, index)) return false;
        s.cArray.layout = static_cast<CLayout>(index);
        return true;
    }
    if (key == "progmem") return readFlag(v, s.cArray.progmem);
    if (key == "header") return readFlag(v, s.cArray.header);
    return true;  // unknown: a later build's key, skipped
}

// The pane fit boxes follow the fit modes, as a click on them would leave them.
void showPaneFits(WindowSettings& s) {
    s.autoFitInput = s.inputFit == FitMode::AutoFit;
    s.fillInput = s.inputFit == FitMode::Fill;
    s.autoFitOutput = s.outputFit == FitMode::AutoFit;
    s.fillOutput = s.outputFit == FitMode::Fill;
}

}  // namespace

std::string settingsFileText(const WindowSettings& s) {
    const ModuloRule rule{s.params.scanMode, s.params.scanDirection, s.params.bitOrder,
                          s.params.pixelOrder};
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    const int fit = s.params.fit >= 0 && s.params.fit <= 2 ? s.params.fit : 0;
    std::ostringstream out;
    out << "# Glyphex settings: one \"key = value\" a line, keys as glyphex-cli's flags.\n"
        << kFormatKey << " = " << kSettingsFileVersion << "\n"
        << "source = " << s.sourcePath << "\n"
        << "output = " << s.outputPath << "\n"
        << "format = " << s.outputType << "\n"
        << "append = " << flag(s.append) << "\n"
        << "# The time range in seconds, the source rate in fps (0: as probed), the crop\n"
        << "# in source pixels as X,Y,W,H, applied when crop-enabled is 1.\n"
        << "start = " << s.startTimeText << "\n"
        << "end = " << s.endTimeText << "\n"
        << "source-rate = " << shortestText(s.sourceRate) << "\n"
        << "crop-enabled = " << flag(s.cropEnabled) << "\n"
        << "crop = " << s.cropX << "," << s.cropY << "," << s.cropWidth << "," << s.cropHeight
        << "\n"
        << "# The output.\n"
        << "width = " << s.outWidth << "\n"
        << "height = " << s.outHeight << "\n"
        << "rate = " << shortestText(s.outputRate) << "\n"
        << "rule = " << ruleCode(rule) << "\n"
        << "algorithm = " << binariseInfo(s.algorithm).name << "\n"
        << "gray = " << shortestText(s.grayLevel) << "\n"
        << "threshold = " << shortestText(s.threshold) << "\n"
        << "invert = " << flag(s.invert) << "\n"
        << "mark = " << flag(s.mark) << "\n"
        << "hold = " << s.params.holdBand << "\n"
        << "brightness = " << shortestText(s.params.brightness) << "\n"
        << "contrast = " << shortestText(s.params.contrast) << "\n"
        << "gamma = " << shortestText(s.params.gamma) << "\n"
        << "auto-levels = " << flag(s.params.autoLevels != 0) << "\n"
        << "fit = " << kOutputFits[fit] << "\n"
        << "bar-color = " << (s.params.barLevel == 255 ? "white" : "black") << "\n"
        << "# The C array: name (empty: LCDData), c-layout flat or frames.\n"
        << "name = " << s.cArray.name << "\n"
        << "c-layout = " << kLayouts[s.cArray.layout == CLayout::Frames ? 1 : 0] << "\n"
        << "progmem = " << flag(s.cArray.progmem) << "\n"
        << "header = " << flag(s.cArray.header) << "\n"
        << "# The window's panes: auto, fill or centre.\n"
        << "source-pane-fit = " << kPaneFits[static_cast<int>(s.inputFit)] << "\n"
        << "result-pane-fit = " << kPaneFits[static_cast<int>(s.outputFit)] << "\n";
    return out.str();
}

SettingsFileOutcome applySettingsFileText(const std::string& text, WindowSettings& s) {
    WindowSettings next = s;
    std::optional<double> gray, threshold;
    std::istringstream in(text);
    std::string raw;
    bool versionSeen = false;
    for (int line = 1; std::getline(in, raw); ++line) {
        const std::string content = trimmed(raw);
        if (content.empty() || content[0] == '#' || content[0] == ';') continue;
        const auto eq = content.find('=');
        const std::string key = eq == std::string::npos ? content : trimmed(content.substr(0, eq));
        if (!versionSeen) {
            if (key != kFormatKey || eq == std::string::npos) return {SettingsFileError::NotOurs};
            double version = 0;
            if (!readNumber(trimmed(content.substr(eq + 1)), version) || version < 1 ||
                version != std::floor(version))
                return {SettingsFileError::Damaged, line};
            if (version > kSettingsFileVersion)
                return {SettingsFileError::Newer, 0, static_cast<int>(version)};
            versionSeen = true;
            continue;
        }
        if (eq == std::string::npos || key.empty()) return {SettingsFileError::Damaged, line};
        if (!applyValue(key, trimmed(content.substr(eq + 1)), next, gray, threshold))
            return {SettingsFileError::Damaged, line};
    }
    if (!versionSeen) return {SettingsFileError::NotOurs};

    // The levels as a typed level settles: the algorithm's start first, then
    // the file's levels through the sliders.
    selectAlgorithm(next);
    if (gray) next.grayLevel = *gray;
    if (threshold) next.threshold = *threshold;
    settleLevels(next);
    clampOutputEdits(next);
    // The crop is held to the frame only when there is one to hold it to.
    if (next.sourceWidth > 0 && next.sourceHeight > 0) clampRangeEdits(next);
    if (usableRate(next.probedRate)) settleTimeRange(next);
    showPaneFits(next);
    next.params.invert = next.invert ? 1 : 0;
    next.params.mark = next.mark ? 1 : 0;
    s = std::move(next);
    return {};
}

SettingsFileOutcome readSettingsFile(const std::string& path, WindowSettings& s) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {SettingsFileError::Unreadable};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return {SettingsFileError::Unreadable};
    return applySettingsFileText(text.str(), s);
}

SettingsFileOutcome writeSettingsFile(const std::string& path, const WindowSettings& s) {
    // A value runs to the end of its line: a line break in one cannot be kept.
    for (const std::string* value : {&s.sourcePath, &s.outputPath, &s.outputType, &s.cArray.name})
        if (value->find_first_of("\r\n") != std::string::npos)
            return {SettingsFileError::Unwritable};
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << settingsFileText(s);
    out.close();
    if (!out) return {SettingsFileError::Unwritable};
    return {};
}
