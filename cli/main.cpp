// glyphex-cli: the window's conversion for build scripts and headless machines.
#include "cli/cli_convert.h"
#include "cli/cli_options.h"
#include "cli/cli_panel.h"
#include "cli/cli_progress.h"
#include "core/decoder_log.h"
#include "core/platform/frame_memory.h"

// Parses the command line, sets how much the decoders log, then hands the options to one command,
// whose return value becomes the exit code.
int main(int argc, char* argv[]) {
    returnFreedFramesToTheSystem();
    const ParseOutcome parsed = parseCommandLine(argc, argv);
    // Without options there is nothing to run, and the parser's own exit code ends the program.
    if (!parsed.options) return parsed.exitCode;
    // Quiet is tested first, so it wins if both flags are set.
    setDecoderLog(parsed.options->quiet     ? DecoderLog::Quiet
                  : parsed.options->verbose ? DecoderLog::Verbose
                                            : DecoderLog::Errors);
    switch (parsed.options->command) {
        case CliOptions::Command::Convert:
            return runConvert(*parsed.options);
        case CliOptions::Command::Probe:
            return runProbe(*parsed.options);
        case CliOptions::Command::Presets:
            return runPresets();
        case CliOptions::Command::View:
            return runView(parsed.options->view);
        case CliOptions::Command::Unpack:
            return runUnpack(parsed.options->unpack);
        case CliOptions::Command::None:
            break;
    }
    // None breaks out of the switch to here, so a run without a command exits with 2.
    return 2;
}
