#pragma once
// Every setting a user gives, one row each, bound to its field of the settings
// record. A row holds what the front ends and the settings file need to know
// of it: its key, the field, its range and defaults, its texts in both
// languages, its values, the outputs it shapes and how glyphex-cli takes it.
// The command line's options and help, the settings file's read and write,
// the looks dialog's fields, the man page and the bash completion are made
// from this table, so a setting is written once.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/window_settings.h"

enum class SettingKind { Number, Enum, Flag, Text, Path };

// A text the window shows, in its two languages; the command line speaks English.
struct SettingText {
    const char* zh = "";
    const char* en = "";
};

struct SettingRange {
    double min, max;  // a value outside is refused (or held to it by the window's clamps)
    double step;      // the smallest change that counts: 1 for whole numbers, 0 for any
};

// One value of an enumeration: its name in files and on the command line, the
// field's value, and what the window calls it.
struct SettingChoice {
    const char* name;
    int value;
    SettingText label;
};

// The outputs a setting shapes. A settings file's setting for another kind of
// output than the one a run writes is left out, so a file saved from a C run
// does not stop a raw one.
enum class SettingScope { Any, CText, Window };

// Where the window shows a setting as a field made from its row.
enum class SettingPlace { Own, Looks, Panel };

using SettingRefusal = std::optional<std::string>;
// The texts of the settings a command-line value stands for, by key.
using SettingTexts = std::vector<std::pair<std::string, std::string>>;

struct SettingRow;

// How a row's text moves in and out of its field. boundTo<&Record::member>()
// makes one from a member pointer (or a pair of them for a nested field): the
// field's type and the row's kind, range and choices decide the rest.
struct SettingField {
    std::string (*get)(const WindowSettings&, const SettingRow&);
    // Nothing is clamped: a value outside its range is refused.
    SettingRefusal (*set)(WindowSettings&, const SettingRow&, const std::string&);
};

// How glyphex-cli takes a setting.
struct SettingCli {
    // "--rate"; "SOURCE" for the positional; none: the window's only. More
    // than one name is comma-separated, as in "-o,--output".
    const char* option = nullptr;
    const char* typeName = nullptr;  // the value's placeholder in --help: "FPS"
    const char* off = nullptr;       // a flag's option that clears it: "--no-invert"
    // The given text into the settings' own texts, for an option written in
    // another form ("WxH", "[HH:]MM:SS", "32K") or standing for more than one
    // key; none: the text is the row's own.
    SettingRefusal (*split)(const std::string& given, SettingTexts& texts) = nullptr;
    const char* defaultText = nullptr;  // the help's default, where the row's is not it
    // The row an option written "AxB" sets beside this one ("--size WxH": height).
    const char* partner = nullptr;
    const char* offHelp = nullptr;      // the clearing option's help
};

struct SettingRow {
    const char* key;
    SettingKind kind;
    SettingField field;
    SettingText label = {};  // the window's name for it
    SettingText help = {};   // what it is; en is the command line's help
    std::optional<SettingRange> range = std::nullopt;
    double windowDefault = 0, cliDefault = 0;  // a number's (or a flag's) start
    std::vector<SettingChoice> choices = {};   // an enum's values, in the field's order
    SettingScope scope = SettingScope::Any;
    SettingPlace place = SettingPlace::Own;
    SettingCli cli = {};
    // A text's further check; the reason when the value cannot be taken.
    SettingRefusal (*check)(const std::string& value) = nullptr;

    // The value as the settings file writes it.
    std::string get(const WindowSettings& s) const { return field.get(s, *this); }
    // Reads a value into the record; the reason when it cannot be taken.
    SettingRefusal set(WindowSettings& s, const std::string& value) const {
        return field.set(s, *this, value);
    }
    // The enum's names, in order.
    std::vector<std::string> names() const;
};

std::span<const SettingRow> settingsSchema();
// The rows the window shows in one place (a dialog), in the table's order.
std::vector<const SettingRow*> settingRowsAt(SettingPlace place);
const SettingRow* findSetting(std::string_view key);
// The row of a key the table holds; a key it lacks is a fault of the caller's.
const SettingRow& settingRow(std::string_view key);

// The name of the key's choice of value; empty when it has none.
std::string choiceName(std::string_view key, int value);

// "one of a, b, c" or "1..1920", for help texts and refusals.
std::string valuesText(const SettingRow& row);
// "1..1920" and the like.
std::string rangeText(const SettingRange& range);
bool withinRange(const SettingRange& range, double value);
// value held to the row's range; NaN gives the minimum.
double clampToRow(std::string_view key, double value);

// The command line's help for a row: what it is, its values or range, and
// the default.
std::string cliHelp(const SettingRow& row);
