#include "cli/cli_unpack.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cli/cli_panel.h"
#include "cli/cli_problem.h"
#include "cli/cli_signals.h"
#include "core/command_texts.h"
#include "core/stream_unpack.h"

CLI::App* addUnpackCommand(CLI::App& app, UnpackOptions& o) {
    CLI::App* unpack =
        app.add_subcommand("unpack", "write the raw frames a compressed stream holds");
    unpack->add_option("STREAM", o.stream, "a stream written by convert --compress (.bin, .c, .h)")
        ->required();
    unpack->add_option("-o,--output", o.output, "the raw frames, back to back")->required();
    unpack
        ->add_option_function<std::string>(
            "--max-bytes",
            [&o](const std::string& text) {
                const auto bytes = parseByteCount(text);
                if (!bytes)
                    throw CLI::ValidationError(
                        "--max-bytes", "expects bytes up to 4G, such as 30000, 32K or 1M, got " + text);
                o.maxBytes = *bytes;
            },
            "refuse, with exit 2, a stream whose frames would take more (default 256M)")
        ->type_name("BYTES");
    return unpack;
}

int runUnpack(const UnpackOptions& o) {
    catchStopSignals();
    constexpr const char* kWho = "glyphex-cli unpack";
    using Stage = UnpackOutcome::Stage;
    const UnpackOutcome u = unpackStreamFile(o.stream, o.output, o.maxBytes, stopAsked());
    // What a stop left: what went to a device or pipe stays there.
    const auto stopped = [&](bool landed) {
        if (!u.direct)
            return reportStop(kWho, landed ? StopOutcome::Replaced : StopOutcome::NotReplaced,
                              o.output);
        std::fprintf(stderr, "%s: stopped by SIG%s; %ju bytes went to %s\n", kWho,
                     sigabbrev_np(stopSignal()), u.written, o.output.c_str());
        return 128 + stopSignal();
    };
    switch (u.stage) {
        case Stage::Clash:
            std::fprintf(stderr, "%s: %s\n", kWho, problemText(*u.problem).c_str());
            return exitCodeOf(*u.problem);
        case Stage::Unreadable:
            if (stopSignal() != 0) return reportStop(kWho, StopOutcome::NotReplaced, o.output);
            std::fprintf(stderr, "%s: cannot read %s\n", kWho, o.stream.c_str());
            return 1;
        case Stage::NotAStream:
            std::fprintf(stderr, "%s: %s holds no compressed stream\n", kWho, o.stream.c_str());
            return 2;
        case Stage::Unopened:
            if (stopSignal() != 0) return stopped(false);
            std::fprintf(stderr, "%s: %s\n", kWho, problemText(*u.problem).c_str());
            return exitCodeOf(*u.problem);
        case Stage::BadStream:
            std::fprintf(stderr, "%s: %s: %s%s\n", kWho, o.stream.c_str(),
                         problemText(*u.problem).c_str(),
                         u.problem->code == ProblemCode::StreamDeclaresTooMuch
                             ? "; --max-bytes raises the limit"
                             : "");
            return exitCodeOf(*u.problem);
        case Stage::Written:
            break;
    }
    if (stopSignal() != 0) return stopped(u.landed);
    if (u.readerGone) {
        std::fprintf(stderr, "%s: the reader closed the output early; %ju bytes went to %s\n",
                     kWho, u.written, o.output.c_str());
        return kExitReaderClosed;
    }
    if (!u.landed) {
        std::fprintf(stderr, "%s: %s\n", kWho, u.problem ? problemText(*u.problem).c_str() : "");
        return u.problem ? exitCodeOf(*u.problem) : 1;
    }
    return 0;
}
