#pragma once
// The panel-facing options of convert (presets, the named C forms, the mark)
// and the presets command. They are read after the common options and folded
// into those, so the conversion sees ordinary settings.
#include <cstdint>
#include <optional>
#include <string>

#include "core/presets.h"

namespace CLI {
class App;
}
struct CliOptions;
struct WindowSettings;

struct PanelOptions {
    std::optional<std::string> preset;   // --preset
    std::optional<std::string> name;     // --name
    std::optional<std::string> cLayout;  // --c-layout flat|frames
    bool progmem = false;                // --progmem
    std::optional<std::string> lvgl;     // --lvgl none|8|9
    bool noMark = false;                 // --no-mark
    bool compress = false;               // --compress
    uint32_t keyEvery = 0;               // --key-every
    bool noDecoder = false;              // --no-decoder
    std::optional<std::string> player;   // --player DIR
    unsigned playerAddress = 0x3C;       // --player-address
    uint64_t maxBytes = 0;               // --max-bytes; 0: no limit
    PresetGiven presetGiven;             // what the preset leaves as given, once parsed
};

// "32768", "32K" or "1M" (K 1024, M 1048576, in any case) as bytes; nothing
// for anything else, 0 or past 4 GB.
std::optional<uint64_t> parseByteCount(const std::string& text);

void addPanelConvertOptions(CLI::App& convert, CliOptions& options);

// After parsing: notes what the preset is to leave as given (on the command
// line, or for some settings in --settings' file), and a rule code is put in
// upper case. Returns the line that says what is wrong, or an empty string.
std::string finishPanelOptions(const CLI::App& convert, CliOptions& options);

// Applies the preset to the settings and copies the C output form and the
// mark into them; returns the line that says why they cannot apply to this
// output, or an empty string.
std::string applyPanelSettings(const CliOptions& options, WindowSettings& settings);


// glyphex-cli presets: the table, one preset a line.
int runPresets();
