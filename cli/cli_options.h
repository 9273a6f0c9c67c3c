#pragma once
// The command line: what glyphex-cli was asked to do, read with CLI11.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_panel.h"
#include "cli/cli_unpack.h"
#include "cli/cli_view.h"

struct CliOptions {
    enum class Command { None, Convert, Probe, Presets, View, Unpack } command = Command::None;
    // The settings as their rows' texts, by key: those given on the command
    // line, and those a --settings file adds where the command line is silent.
    std::map<std::string, std::string> settings;
    std::set<std::string> given;  // the keys the command line gave
    std::string probeSource;      // probe's SOURCE
    std::string capture = "ffmpeg";  // --decoder: ffmpeg | opencv
    // Append to a file that does not look like ours; replace or append to a
    // file that a settings file names out of its own folder.
    bool force = false;
    bool strict = false;  // a source that ends before its header said fails
    bool quiet = false;
    bool verbose = false;
    bool json = false;                            // probe --json
    std::optional<std::string> settingsFile;      // --settings
    std::optional<std::string> outputNamedBy;     // the settings file that named the output
    std::optional<std::string> saveSettingsFile;  // --save-settings
    PanelOptions panel;
    ViewOptions view;
    UnpackOptions unpack;

    // A setting's text, or nothing when neither the command line nor a
    // settings file gives it.
    const std::string* setting(const std::string& key) const;
    const std::string& text(const std::string& key) const;
    std::string text(const std::string& key, const std::string& otherwise) const;
    // A flag given as 1.
    bool on(const std::string& key) const { return text(key) == "1"; }
    // Given on the command line, or by a settings file as other than the default.
    bool asks(const std::string& key) const;
    bool gave(const std::string& key) const { return given.count(key) > 0; }
    const std::string& source() const { return text("source"); }
    const std::string& output() const { return text("output"); }
    // The output type asked for, or nothing: the output's extension decides.
    std::optional<std::string> format() const;
};

struct ParseOutcome {
    std::optional<CliOptions> options;  // set when there is work to do
    int exitCode = 0;                   // when there is none: 0 after --help, 2 on an error
};

namespace CLI {
class App;
}
// The commands with all their options, writing into o as they are read.
std::unique_ptr<CLI::App> makeCommandLine(CliOptions& o);

// Reads argv; help, version and errors are printed here.
ParseOutcome parseCommandLine(int argc, const char* const* argv);
