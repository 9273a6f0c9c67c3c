#include "cli/cli_settings_file.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "cli/cli_options.h"
#include "cli/cli_problem.h"
#include "core/algorithms.h"
#include "core/rule_code.h"
#include "core/settings_file.h"
#include "core/settings_levels.h"
#include "core/settings_rules.h"
#include "core/settings_schema.h"
#include "core/settings_text.h"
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
                   (outcome.problem        ? ": " + problemText(*outcome.problem)
                    : outcome.reason.empty() ? ""
                                             : ": " + outcome.reason);
    }
    return {};
}

// A relative path given here, as the file at file names it.
std::string relativeToFile(const std::string& path, const std::string& file) {
    if (path.empty() || path == "-" || std::filesystem::path(path).is_absolute()) return path;
    // The work is done on the text of the paths, so neither file has to exist and links are not
    // followed. Run in /w, "clips/a.mp4" saved to "jobs/one.txt" becomes "../clips/a.mp4".
    const std::filesystem::path target = std::filesystem::absolute(path).lexically_normal();
    const std::filesystem::path folder =
        std::filesystem::absolute(file).lexically_normal().parent_path();
    const std::filesystem::path relative = target.lexically_relative(folder);
    // There is no relative form when the two paths share no root; the absolute path is stored
    // then.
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

std::string applySettingsFileOptions(CliOptions& o) {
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
        // The C output's settings of a file saved from a C run do not stop a
        // raw run: they are left out unless the command line asks for C.
        const std::string output = o.gave("output") ? o.output() : s.outputPath;
        const std::string format = o.gave("format") ? o.text("format") : s.outputType;
        const bool cOutput = !format.empty() ? equalsAnyCase(format, "c") || equalsAnyCase(format, "h")
                                              : endsWithAnyCase(output, ".c") ||
                                                    endsWithAnyCase(output, ".h") || o.panel.player;
        bool cGiven = false;
        for (const SettingRow& row : settingsSchema())
            cGiven = cGiven || (row.scope == SettingScope::CText && o.gave(row.key));
        const WindowSettings defaults;
        bool leftOut = false;
        // A key the file leaves out keeps this program's own default; one
        // given on the command line wins.
        for (const std::string& key : keys) {
            const SettingRow& row = settingRow(key);
            if (o.gave(key) || row.scope == SettingScope::Window) continue;
            // The file's level belongs to its algorithm.
            if (key == "gray" && o.gave("algorithm")) continue;
            if (row.scope == SettingScope::CText && !cOutput && !cGiven) {
                leftOut = leftOut || row.get(s) != row.get(defaults);
                continue;
            }
            o.settings[key] = row.get(s);
        }
        // The file's level is its own, not its algorithm's start.
        if (o.setting("gray") && !o.gave("gray") && !algorithmOf(s.algorithm).grayScale)
            o.settings.erase("gray");
        if (!o.gave("source"))
            o.settings["source"] = pathBesideSettings(*o.settingsFile, o.source());
        if (!o.gave("output") && o.setting("output")) {
            o.settings["output"] = pathBesideSettings(*o.settingsFile, o.output());
            o.outputNamedBy = *o.settingsFile;
        }
        if (leftOut && !o.quiet)
            std::fprintf(stderr,
                         "glyphex-cli: note: the C array settings of %s do not apply to %s; "
                         "left out\n",
                         o.settingsFile->c_str(), o.output().c_str());
    }
    if (o.source().empty())
        return "SOURCE is required, on the command line or in --settings' file";
    // A player names its output inside its folder.
    if (o.output().empty() && !o.panel.player)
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
    saved.sourcePath = relativeToFile(o.source(), *o.saveSettingsFile);
    saved.outputPath = outputPathToSave(*o.saveSettingsFile, o.output());
    if (!o.format()) saved.outputType.clear();
    // The range as given, not as held to this source; none given is stored
    // as none, so the file takes the whole of the next source.
    if (const std::string* start = o.setting("start")) saved.startTimeText = *start;
    if (const std::string* end = o.setting("end")) saved.endTimeText = *end;
    return refusalText(*o.saveSettingsFile, writeSettingsFile(*o.saveSettingsFile, saved, cancel));
}
