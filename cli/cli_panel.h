#pragma once
// The panel-facing options of convert (presets, the named C forms, the mark)
// and the presets command. They are read after the common options and folded
// into those, so the conversion sees ordinary settings.
#include <optional>
#include <string>

namespace CLI {
class App;
}
struct CliOptions;
struct WindowSettings;

// The options that are no settings of their own: they decide others.
struct PanelOptions {
    std::optional<std::string> preset;  // --preset
    std::optional<std::string> player;  // --player DIR
};

void addPanelConvertOptions(CLI::App& convert, CliOptions& options);

// After parsing: the preset fills the rule, invert, size, mark, background
// and LVGL version the command line did not give, and a player names its
// output. Returns the line that says what is wrong, or an empty string.
std::string finishPanelOptions(CliOptions& options);

// Holds the C output form, the stream and the player in the settings to what
// this output can be; returns the line that says why they cannot apply to
// it, or an empty string.
std::string applyPanelSettings(const CliOptions& options, WindowSettings& settings);

// glyphex-cli presets: the table, one preset a line.
int runPresets();
