#pragma once
// glyphex-cli view: a data file drawn back as the panel would show it.
#include <optional>
#include <string>

namespace CLI {
class App;
}

struct ViewOptions {
    std::string data;
    std::string output;
    std::optional<std::string> size;    // WxH
    std::optional<std::string> rule;    // any case
    std::optional<std::string> preset;  // rule, size and how a 1 bit shows
    std::optional<double> rate;         // frames per second of the GIF
    int scale = 4;
    std::optional<std::string> litColor, unlitColor;  // RRGGBB
    std::optional<std::string> setBit;                // lit | dark
    bool grid = false;
    bool each = false;   // numbered PNGs instead of one sheet
    bool force = false;  // with each: past the limit of files
    int columns = 8;
    std::string arrayName;  // which array of a C file
};

CLI::App* addViewCommand(CLI::App& app, ViewOptions& options);

// 0: written. 1: the data cannot be read or the output written. 2: the options
// do not fit the data, or the data or the picture asked for is more than view
// reads or draws.
int runView(const ViewOptions& options);
