#pragma once
// The command line: what glyphex-cli was asked to do, read with CLI11.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_panel.h"
#include "cli/cli_unpack.h"
#include "cli/cli_view.h"

struct CliOptions {
    enum class Command { None, Convert, Probe, Presets, View, Unpack } command = Command::None;
    std::string source;
    std::string output;
    unsigned width = 128, height = 64;           // --size
    double rate = 30;                            // --rate
    std::optional<double> sourceRate;            // --source-rate
    std::optional<double> start, end;            // --start / --end, seconds
    std::optional<std::vector<long long>> crop;  // --crop X,Y,W,H
    std::string algorithm = "four-direction";
    std::optional<double> gray, threshold;
    bool invert = false;
    // The settings taken as their schema rows say, by key, as given.
    std::map<std::string, std::string> rowSettings;
    std::string decoder = "ffmpeg";  // ffmpeg | opencv
    std::string rule = "MHBH-LURD-L-N";
    std::optional<std::string> format;  // bin | c | bmp
    bool append = false;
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
};

struct ParseOutcome {
    std::optional<CliOptions> options;  // set when there is work to do
    int exitCode = 0;                   // when there is none: 0 after --help, 2 on an error
};

// Reads argv; help, version and errors are printed here.
ParseOutcome parseCommandLine(int argc, const char* const* argv);
