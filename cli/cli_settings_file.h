#pragma once
// convert's --settings and --save-settings: a settings file the window also
// reads and writes. The file's values stand in for options not given on the
// command line; those given win.
#include <atomic>
#include <string>

namespace CLI {
class App;
}
struct CliOptions;
struct WindowSettings;

void addSettingsFileOptions(CLI::App& convert, CliOptions& options);

// After parsing, before the panel options: fills the options that were not
// given from --settings' file. Returns the line that says what is wrong (the
// file refused, or SOURCE or --output given nowhere), or an empty string.
std::string applySettingsFileOptions(CliOptions& options);

// Writes --save-settings' file for the settings a conversion is about to use;
// returns the line that says why it could not, or an empty string. cancel,
// when set, ends a wait for a named pipe's reader.
std::string saveSettingsFile(const CliOptions& options, const WindowSettings& settings,
                             const std::atomic<bool>* cancel = nullptr);
