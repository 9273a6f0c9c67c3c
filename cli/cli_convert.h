#pragma once
// The two commands of glyphex-cli, over the same settings record, fillJob,
// pipeline and writers as the window. Each returns the exit status.
#include <optional>
#include <string>

#include "cli/cli_options.h"
#include "core/window_settings.h"

// 0: done. 1: the source cannot be opened or the output cannot be written.
// 2: an option value is out of range, or the output is refused (the source
// itself, or an append to a file that is not ours). 3: with --strict, the
// source ended before the frames its header promised.
int runConvert(const CliOptions& options);
int runProbe(const CliOptions& options);

// OpenCV's capture module is loaded for --decoder opencv, a source the direct
// reader refuses, a still's alpha and the pictures view writes. When it was
// asked for and did not load, says on stderr which files were looked for (so
// that a source is not blamed for a broken installation) and returns true.
bool explainCaptureModule();

// The window settings the options stand for, over a probed source; or the one
// line that says which option is out of range.
struct SettingsOutcome {
    std::optional<WindowSettings> settings;
    std::string error;
};
SettingsOutcome settingsFromOptions(const CliOptions& options, const WindowSettings& probed);
