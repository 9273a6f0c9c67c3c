#include "cli/cli_settings_file.h"

#include <CLI/CLI.hpp>

#include "cli/cli_options.h"
#include "core/settings_file.h"
#include "core/settings_levels.h"
#include "core/settings_rules.h"
#include "core/settings_text.h"
#include "encode/modulo_rule.h"
#include "imaging/binarise.h"
#include "types/output_fit.h"

namespace {

std::string refusalText(const std::string& path, const SettingsFileOutcome& outcome) {
    switch (outcome.error) {
        case SettingsFileError::None:
            return {};
        case SettingsFileError::Unreadable:
            return "cannot read the settings file " + path;
        case SettingsFileError::NotOurs:
            return path + " is not a Glyphex settings file (it must start with glyphex-settings)";
        case SettingsFileError::Newer:
            return path + " is a settings file of version " + std::to_string(outcome.version) +
                   "; this glyphex-cli reads up to version " + std::to_string(kSettingsFileVersion);
        case SettingsFileError::Damaged:
            return path + ": line " + std::to_string(outcome.line) +
                   " cannot be read; nothing was taken from the file";
        case SettingsFileError::Unwritable:
            return "cannot write the settings file " + path;
    }
    return {};
}

bool given(const CLI::App& convert, const char* option) { return convert.count(option) > 0; }

}  // namespace

void addSettingsFileOptions(CLI::App& convert, CliOptions& o) {
    convert
        .add_option("--settings", o.settingsFile,
                    "read the settings from a file saved by the window (\"载入设置\") or by "
                    "--save-settings; options given here win")
        ->type_name("FILE");
    convert
        .add_option("--save-settings", o.saveSettingsFile,
                    "also write this conversion's settings to FILE (\"保存设置\")")
        ->type_name("FILE");
}

std::string applySettingsFileOptions(const CLI::App& convert, CliOptions& o) {
    if (o.settingsFile) {
        WindowSettings s;
        selectAlgorithm(s);
        const SettingsFileOutcome outcome = readSettingsFile(*o.settingsFile, s);
        if (outcome.error != SettingsFileError::None) return refusalText(*o.settingsFile, outcome);

        if (!given(convert, "SOURCE")) o.source = s.sourcePath;
        if (!given(convert, "--output")) o.output = s.outputPath;
        if (!given(convert, "--format") && !s.outputType.empty()) o.format = s.outputType;
        if (!given(convert, "--append")) o.append = s.append;
        if (!given(convert, "--size")) {
            o.width = s.outWidth;
            o.height = s.outHeight;
        }
        if (!given(convert, "--rate")) o.rate = s.outputRate;
        if (!given(convert, "--source-rate") && s.sourceRate > 0) o.sourceRate = s.sourceRate;
        // A range the window shows from 0 to the end is the whole source.
        const double start = leadingNumber(s.startTimeText), end = leadingNumber(s.endTimeText);
        if (!given(convert, "--start") && start > 0) o.start = start;
        if (!given(convert, "--end") && end > 0) o.end = end;
        if (!given(convert, "--crop") && s.cropEnabled)
            o.crop = std::vector<long long>{s.cropX, s.cropY, s.cropWidth, s.cropHeight};
        const bool algorithmGiven = given(convert, "--algorithm");
        if (!algorithmGiven) o.algorithm = binariseInfo(s.algorithm).name;
        // The file's levels belong to its algorithm.
        if (!algorithmGiven && !given(convert, "--gray") &&
            binariseInfo(s.algorithm).grayScale != 0)
            o.gray = s.grayLevel;
        if (!given(convert, "--threshold")) o.threshold = s.threshold;
        if (!given(convert, "--invert") && !given(convert, "--no-invert")) o.invert = s.invert;
        if (!given(convert, "--rule"))
            o.rule = ruleCode({s.params.scanMode, s.params.scanDirection, s.params.bitOrder,
                               s.params.pixelOrder});
        if (!given(convert, "--hold") && s.params.holdBand != 0) o.hold = s.params.holdBand;
        if (!given(convert, "--brightness")) o.brightness = s.params.brightness;
        if (!given(convert, "--contrast")) o.contrast = s.params.contrast;
        if (!given(convert, "--gamma")) o.gamma = s.params.gamma;
        if (!given(convert, "--auto-levels")) o.autoLevels = s.params.autoLevels != 0;
        if (!given(convert, "--fit"))
            o.fit = s.params.fit == static_cast<int>(OutputFit::Fit)    ? "fit"
                    : s.params.fit == static_cast<int>(OutputFit::Fill) ? "fill"
                                                                        : "stretch";
        if (!given(convert, "--bar-color"))
            o.barColor = s.params.barLevel == 255 ? "white" : "black";
        if (!given(convert, "--no-mark")) o.panel.noMark = !s.mark;
        if (!given(convert, "--name") && s.cArray.named()) o.panel.name = s.cArray.name;
        if (!given(convert, "--c-layout") && s.cArray.layout == CLayout::Frames)
            o.panel.cLayout = "frames";
        if (!given(convert, "--progmem")) o.panel.progmem = s.cArray.progmem;
    }
    if (o.source.empty()) return "SOURCE is required, on the command line or in --settings' file";
    if (o.output.empty()) return "--output is required, on the command line or in --settings' file";
    return {};
}

std::string saveSettingsFile(const CliOptions& o, const WindowSettings& s) {
    if (!o.saveSettingsFile) return {};
    WindowSettings saved = s;
    // The paths as given, not as the run stages them.
    saved.sourcePath = o.source;
    saved.outputPath = o.output;
    if (!o.format) saved.outputType.clear();
    // With no range given, the whole source, as the window shows it.
    saved.startTimeText = o.start ? shortestText(*o.start) : "0.000";
    saved.endTimeText = o.end ? shortestText(*o.end) : secondsText(s.frameCount, s.probedRate);
    return refusalText(*o.saveSettingsFile, writeSettingsFile(*o.saveSettingsFile, saved));
}
