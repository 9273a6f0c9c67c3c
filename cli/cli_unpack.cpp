/*
 * Declares the unpack subcommand and runs it: the paths are checked, the input is read whole, and
 * its frames are decoded one by one into a staged file. A bad stream, a failed write and a stop
 * signal can each end the decoding, so the result is sorted out afterwards in a fixed order: the
 * stream's problem, a stop, a reader that left, then the write problem. The output is landed only
 * when decoding finished and no signal had come by then.
 */
#include "cli/cli_unpack.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cli/cli_panel.h"
#include "cli/cli_problem.h"
#include "cli/cli_signals.h"
#include "core/command_texts.h"
#include "core/panel_view.h"
#include "core/run_files.h"

// The options write into o through references kept by the parser, so o must outlive the parsing of
// app.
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
                // The exception makes CLI11 treat the text as a parse error, and o.maxBytes keeps
                // its default then.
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
    RunFiles files;
    files.reads(o.stream, FileRole::Data);
    files.writes(o.output, FileRole::Output);
    if (auto clear = checkRunFiles(files); !clear) {
        std::fprintf(stderr, "%s: %s\n", kWho, problemText(clear.problem()).c_str());
        return exitCodeOf(clear.problem());
    }
    // A C file's first array, or the file's bytes as they are.
    Result<PanelData> stream = readPanelData(o.stream, {});
    if (!stream) {
        if (stopSignal() != 0) return reportStop(kWho, StopOutcome::NotReplaced, o.output);
        std::fprintf(stderr, "%s: cannot read %s\n", kWho, o.stream.c_str());
        return 1;
    }
    PanelData& data = *stream;
    if (!isFrameStream(data.bytes.data(), data.bytes.size())) {
        std::fprintf(stderr, "%s: %s holds no compressed stream\n", kWho, o.stream.c_str());
        return 2;
    }
    // The frames go out as they are decoded; the declared size is checked
    // before the first, so a small file cannot make a huge one. A stop ends
    // a wait for a pipe's reader and the writing, between frames.
    const bool direct = writtenDirectly(o.output);
    StagedFile out;
    // Grows only after a write succeeded, so the byte counts in the messages leave out a frame
    // that failed.
    uintmax_t written = 0;
    // What a stop left: what went to a device or pipe stays there.
    const auto stopped = [&](bool landed) {
        if (!direct)
            return reportStop(kWho, landed ? StopOutcome::Replaced : StopOutcome::NotReplaced,
                              o.output);
        std::fprintf(stderr, "%s: stopped by SIG%s; %ju bytes went to %s\n", kWho,
                     sigabbrev_np(stopSignal()), written, o.output.c_str());
        return 128 + stopSignal();
    };
    if (auto opened = out.open(o.output, false, &stopAsked()); !opened) {
        if (stopSignal() != 0) return stopped(false);
        std::fprintf(stderr, "%s: %s\n", kWho, problemText(opened.problem()).c_str());
        return exitCodeOf(opened.problem());
    }
    std::optional<Problem> writeProblem;
    const Result<void> read = forEachStreamFrame(
        data.bytes.data(), data.bytes.size(), o.maxBytes, [&](const uint8_t* frame, size_t n) {
            // Returning false ends the decoding, for a stop as for a failed write. Neither is a
            // fault of the stream, which is why StreamPutRefused is passed over below and
            // writeProblem carries the reason instead.
            if (stopSignal() != 0) return false;
            if (auto put = out.write(frame, n); !put) {
                writeProblem = put.problem();
                return false;
            }
            written += n;
            return true;
        });
    // The stream's own problems; the writing's come after.
    if (!read && read.problem().code != ProblemCode::StreamPutRefused) {
        out.discard();
        std::fprintf(stderr, "%s: %s: %s%s\n", kWho, o.stream.c_str(),
                     problemText(read.problem()).c_str(),
                     read.problem().code == ProblemCode::StreamDeclaresTooMuch
                         ? "; --max-bytes raises the limit"
                         : "");
        return exitCodeOf(read.problem());
    }
    // A signal seen here prevents the landing. One that comes during land() does not undo it:
    // landed stays true, and stopped(true) reports the output as replaced while still returning
    // 128 + the signal.
    bool landed = read.ok() && stopSignal() == 0;
    if (landed) {
        auto land = out.land();
        if (!land) writeProblem = land.problem();
        landed = land.ok();
    }
    if (!landed) out.discard();
    // Asked before the reader and write checks, because a stop may itself have made open, write or
    // land fail; the user should read of the signal, not of its effect.
    if (stopSignal() != 0) return stopped(landed);
    if (out.readerGone()) {
        std::fprintf(stderr, "%s: the reader closed the output early; %ju bytes went to %s\n",
                     kWho, written, o.output.c_str());
        return kExitReaderClosed;
    }
    if (!landed) {
        std::fprintf(stderr, "%s: %s\n", kWho,
                     writeProblem ? problemText(*writeProblem).c_str() : "");
        return writeProblem ? exitCodeOf(*writeProblem) : 1;
    }
    return 0;
}
