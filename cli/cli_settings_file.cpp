#include "cli/cli_settings_file.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "cli/cli_options.h"
#include "core/settings_file.h"
#include "core/settings_levels.h"
#include "core/settings_rules.h"
#include "core/settings_schema.h"
#include "core/settings_text.h"
#include "encode/modulo_rule.h"
#include "imaging/binarise.h"
#include "types/ascii_case.h"

namespace {

std::string refusalText(const std::string& path, const SettingsFileOutcome& outcome) {
    switch (outcome.error) {
        case SettingsFileError::None:
            return {};
        case SettingsFileError::Unreadable:
            return "cannot read the settings file " + path;
        case SettingsFileError::NotAFile:
            return "the settings file " + path +
                   " is not a regular file; settings are read from files only, not from "
                   "folders, devices or pipes";
        case SettingsFileError::TooLarge:
            return "the settings file " + path + " is larger than " +
                   std::to_string(kSettingsFileLimit >> 20) +
                   " MB, the most a settings file may hold";
        case SettingsFileError::NotOurs:
            return path + " is not a Glyphex settings file (it must start with glyphex-settings)";
        case SettingsFileError::Newer:
            return path + " is a settings file of version " + std::to_string(outcome.version) +
                   "; this glyphex-cli reads up to version " + std::to_string(kSettingsFileVersion);
        case SettingsFileError::Damaged:
            return path + ": line " + std::to_string(outcome.line) + ": " +
                   (outcome.reason.empty() ? "cannot be read" : outcome.reason) +
                   "; nothing was taken from the file";
        case SettingsFileError::Unwritable:
            return "cannot write the settings file " + path +
                   (outcome.reason.empty() ? "" : ": " + outcome.reason);
    }
    return {};
}

// Whether any of the options ("--a|--b") was given.
bool given(const CLI::App& convert, const std::string& options) {
    size_t at = 0;
    for (;;) {
        const size_t bar = options.find('|', at);
        if (convert.count(options.substr(at, bar - at)) > 0) return true;
        if (bar == std::string::npos) return false;
        at = bar + 1;
    }
}

// A relative path given here, as the file at file names it.
std::string relativeToFile(const std::string& path, const std::string& file) {
    if (path.empty() || path == "-" || std::filesystem::path(path).is_absolute()) return path;
    const std::filesystem::path target = std::filesystem::absolute(path).lexically_normal();
    const std::filesystem::path folder =
        std::filesystem::absolute(file).lexically_normal().parent_path();
    const std::filesystem::path relative = target.lexically_relative(folder);
    return relative.empty() ? target.string() : relative.string();
}

}  // namespace

void addSettingsFileOptions(CLI::App& convert, CliOptions& o) {
    convert
        .add_option("--settings", o.settingsFile,
                    "read the settings from a file saved by the window or by "
                    "--save-settings; options given here win")
        ->type_name("FILE");
    convert
        .add_option("--save-settings", o.saveSettingsFile,
                    "also write this conversion's settings to FILE")
        ->type_name("FILE");
}

const std::vector<SettingsFileOption>& settingsFileOptions() {
    using S = const WindowSettings&;
    static const std::vector<SettingsFileOption> table = {
        {"source", "SOURCE", [](S s, CliOptions& o) { o.source = s.sourcePath; }},
        {"output", "--output", [](S s, CliOptions& o) { o.output = s.outputPath; }},
        {"format", "--format",
         [](S s, CliOptions& o) {
             if (!s.outputType.empty()) o.format = s.outputType;
         }},
        {"append", "--append", [](S s, CliOptions& o) { o.append = s.append; }},
        // A range the window shows from 0 to the end is the whole source.
        {"start", "--start",
         [](S s, CliOptions& o) {
             if (const double start = leadingNumber(s.startTimeText); start > 0) o.start = start;
         }},
        {"end", "--end",
         [](S s, CliOptions& o) {
             if (const double end = leadingNumber(s.endTimeText); end > 0) o.end = end;
         }},
        {"source-rate", "--source-rate",
         [](S s, CliOptions& o) {
             if (s.sourceRate > 0) o.sourceRate = s.sourceRate;
         }},
        {"crop-enabled", "--crop",
         [](S s, CliOptions& o) {
             if (s.cropEnabled)
                 o.crop = std::vector<long long>{s.cropX, s.cropY, s.cropWidth, s.cropHeight};
             else
                 o.crop.reset();
         }},
        {"crop", "--crop",
         [](S s, CliOptions& o) {
             if (s.cropEnabled)
                 o.crop = std::vector<long long>{s.cropX, s.cropY, s.cropWidth, s.cropHeight};
         }},
        {"width", "--size", [](S s, CliOptions& o) { o.width = s.params.outWidth; }},
        {"height", "--size", [](S s, CliOptions& o) { o.height = s.params.outHeight; }},
        {"rate", "--rate", [](S s, CliOptions& o) { o.rate = s.outputRate; }},
        {"rule", "--rule",
         [](S s, CliOptions& o) {
             o.rule = ruleCode({s.params.scanMode, s.params.scanDirection, s.params.bitOrder,
                                s.params.pixelOrder});
         }},
        {"algorithm", "--algorithm",
         [](S s, CliOptions& o) { o.algorithm = algorithmOf(s.algorithm).name; }},
        // The file's level belongs to its algorithm (see applySettingsFileOptions).
        {"gray", "--gray",
         [](S s, CliOptions& o) {
             if (algorithmOf(s.algorithm).grayScale != 0) o.gray = s.params.grayLevel;
         }},
        {"threshold", "--threshold", [](S s, CliOptions& o) { o.threshold = s.params.threshold; }},
        {"invert", "--invert|--no-invert", [](S s, CliOptions& o) { o.invert = s.params.invert; }},
        {"mark", "--no-mark|--mark", [](S s, CliOptions& o) { o.panel.noMark = !s.params.mark; }},
        {"name", "--name",
         [](S s, CliOptions& o) {
             if (s.cArray.named()) o.panel.name = s.cArray.name;
         }},
        {"c-layout", "--c-layout",
         [](S s, CliOptions& o) {
             if (s.cArray.layout == CLayout::Frames) o.panel.cLayout = "frames";
         }},
        {"progmem", "--progmem", [](S s, CliOptions& o) { o.panel.progmem = s.cArray.progmem; }},
        {"lvgl", "--lvgl",
         [](S s, CliOptions& o) {
             if (s.cArray.lvgl != 0) o.panel.lvgl = findSetting("lvgl")->get(s);
         }},
        {"compress", "--compress",
         [](S s, CliOptions& o) { o.panel.compress = s.stream.compress; }},
        {"key-every", "--key-every",
         [](S s, CliOptions& o) { o.panel.keyEvery = s.stream.keyEvery; }},
        {"decoder", "--no-decoder",
         [](S s, CliOptions& o) { o.panel.noDecoder = !s.stream.decoder; }},
        {"max-bytes", "--max-bytes", [](S s, CliOptions& o) { o.panel.maxBytes = s.maxBytes; }},
        // The sketch goes beside the output the file names, with no --preset
        // to find the panel by: the row carries it to the settings.
        {"player-panel", "--player",
         [](S s, CliOptions& o) {
             o.rowSettings["player-panel"] = findSetting("player-panel")->get(s);
         }},
        {"player-address", "--player-address",
         [](S s, CliOptions& o) { o.panel.playerAddress = s.stream.playerAddress; }},
    };
    return table;
}

std::string applySettingsFileOptions(const CLI::App& convert, CliOptions& o) {
    if (o.settingsFile) {
        WindowSettings s;
        selectAlgorithm(s);
        std::vector<std::string> keys;
        const SettingsFileOutcome outcome = readSettingsFile(*o.settingsFile, s, &keys);
        if (outcome.error != SettingsFileError::None) return refusalText(*o.settingsFile, outcome);
        for (const SkippedKey& skipped : outcome.skipped) {
            if (o.quiet) break;
            const std::string hint =
                skipped.nearest.empty() ? std::string() : "; did you mean " + skipped.nearest + "?";
            std::fprintf(stderr, "glyphex-cli: %s: line %d: unknown key %s, skipped%s\n",
                         o.settingsFile->c_str(), skipped.line, skipped.key.c_str(), hint.c_str());
        }
        const auto inFile = [&keys](const char* key) {
            return std::find(keys.begin(), keys.end(), key) != keys.end();
        };
        // A key the file leaves out keeps this program's own default; one
        // given on the command line wins.
        for (const SettingsFileOption& entry : settingsFileOptions()) {
            if (!inFile(entry.key) || given(convert, entry.option)) continue;
            // The file's level belongs to its algorithm.
            if (entry.key == std::string("gray") && given(convert, "--algorithm")) continue;
            entry.take(s, o);
        }
        for (const SettingRow& row : settingsSchema()) {
            const std::string option = std::string("--") + row.key;
            if (row.cli == CliForm::ByRow && inFile(row.key) && !given(convert, option))
                o.rowSettings[row.key] = row.get(s);
        }
        o.source =
            given(convert, "SOURCE") ? o.source : pathBesideSettings(*o.settingsFile, o.source);
        if (!given(convert, "--output") && inFile("output")) {
            o.output = pathBesideSettings(*o.settingsFile, o.output);
            o.outputNamedBy = *o.settingsFile;
        }
        // The C options of a file saved from a C run do not stop a raw run.
        const bool cOutput =
            o.format ? (*o.format == "c" || *o.format == "h")
                     : endsWithAnyCase(o.output, ".c") || endsWithAnyCase(o.output, ".h");
        const bool cGiven = given(convert, "--name") || given(convert, "--c-layout") ||
                            given(convert, "--progmem") || given(convert, "--lvgl") ||
                            given(convert, "--no-decoder");
        if (!cOutput && !cGiven &&
            (o.panel.name || o.panel.cLayout || o.panel.progmem || o.panel.lvgl ||
             o.panel.noDecoder)) {
            o.panel.name.reset();
            o.panel.cLayout.reset();
            o.panel.progmem = false;
            o.panel.lvgl.reset();
            o.panel.noDecoder = false;
            if (!o.quiet)
                std::fprintf(stderr,
                             "glyphex-cli: note: the C array settings of %s do not apply to %s; "
                             "left out\n",
                             o.settingsFile->c_str(), o.output.c_str());
        }
    }
    if (o.source.empty()) return "SOURCE is required, on the command line or in --settings' file";
    // A player names its output inside its folder.
    if (o.output.empty() && !o.panel.player)
        return "--output is required, on the command line or in --settings' file";
    return {};
}

std::string saveSettingsFile(const CliOptions& o, const WindowSettings& s,
                             const std::atomic<bool>* cancel) {
    if (!o.saveSettingsFile) return {};
    WindowSettings saved = s;
    // The source as given, a relative one made relative to the file's
    // folder, where reading the file takes it from; the output relative to
    // it only when it lies in it, where the file may replace it.
    saved.sourcePath = relativeToFile(o.source, *o.saveSettingsFile);
    saved.outputPath = outputPathToSave(*o.saveSettingsFile, o.output);
    if (!o.format) saved.outputType.clear();
    // The range as given, not as held to this source; none given is stored
    // as none, so the file takes the whole of the next source.
    if (o.start) saved.startTimeText = shortestText(*o.start);
    if (o.end) saved.endTimeText = shortestText(*o.end);
    return refusalText(*o.saveSettingsFile, writeSettingsFile(*o.saveSettingsFile, saved, cancel));
}
