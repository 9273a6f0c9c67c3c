#pragma once
// Every setting a user gives, one row each: its key (the settings file's key,
// and the command line's flag where it has one), its kind, its names or range,
// what it is, and how it moves in and out of the settings record. The settings
// file is read and written from this table, the command line's help and its
// settings-file keys come from it, and a test holds both front ends to it.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/setting_specs.h"
#include "core/window_settings.h"

enum class SettingKind { Number, Enum, Flag, Text, Path };

// How glyphex-cli takes a setting.
enum class CliForm {
    Own,    // through an option of its own making (cliOption names it), or not at all
    ByRow,  // "--KEY VALUE" ("--KEY" for a flag), checked and stored by the row's set
};

struct SettingRow {
    const char* key;
    SettingKind kind;
    // How glyphex-cli takes it: "--rate", "SOURCE", "--size" (width and
    // height together), "--no-mark"; empty for what only the window shows.
    const char* cliOption;
    const char* help;
    std::vector<std::string_view> names;  // an enum's values, in the record's order
    std::optional<SettingSpec> spec;      // a number's range and defaults
    // The value as the settings file writes it.
    std::string (*get)(const WindowSettings&);
    // Reads a value into the record; the reason when it cannot be taken.
    // Nothing is clamped: a value outside its range is refused.
    std::optional<std::string> (*set)(WindowSettings&, const std::string&);
    // Last, so a row the command line takes its own way need not say so.
    CliForm cli = CliForm::Own;
};

std::span<const SettingRow> settingsSchema();
const SettingRow* findSetting(std::string_view key);

// "one of a, b, c" or "1..1920", for help texts and refusals.
std::string valuesText(const SettingRow& row);
