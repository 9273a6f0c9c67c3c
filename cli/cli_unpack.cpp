#include "cli/cli_unpack.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cli/cli_panel.h"
#include "core/command_texts.h"
#include "cli/cli_signals.h"
#include "core/panel_view.h"
#include "encode/frame_stream.h"
#include "encode/run_files.h"
#include "encode/staged_file.h"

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
    RunFiles files;
    files.reads(o.stream, FileRole::Data);
    files.writes(o.output, FileRole::Output);
    if (const auto clash = firstClash(files)) {
        std::fprintf(stderr, "%s: %s\n", kWho, clashText(*clash).c_str());
        return clash->kind == FileClash::Kind::LinkLoop ? 1 : 2;
    }
    PanelData data;
    // A C file's first array, or the file's bytes as they are.
    if (readPanelData(o.stream, {}, data) != PanelDataError::None) {
        if (stopSignal() != 0) return reportStop(kWho, StopOutcome::NotReplaced, o.output);
        std::fprintf(stderr, "%s: cannot read %s\n", kWho, o.stream.c_str());
        return 1;
    }
    if (!isFrameStream(data.bytes.data(), data.bytes.size())) {
        std::fprintf(stderr, "%s: %s holds no compressed stream\n", kWho, o.stream.c_str());
        return 2;
    }
    // The frames go out as they are decoded; the declared size is checked
    // before the first, so a small file cannot make a huge one. A stop ends
    // a wait for a pipe's reader and the writing, between frames.
    const bool direct = writtenDirectly(o.output);
    std::string error;
    StagedFile out;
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
    if (!out.open(o.output, false, error, &stopAsked())) {
        if (stopSignal() != 0) return stopped(false);
        std::fprintf(stderr, "%s: %s\n", kWho, error.c_str());
        return 1;
    }
    std::string writeError;
    const UnpackError e = forEachStreamFrame(
        data.bytes.data(), data.bytes.size(), o.maxBytes,
        [&](const uint8_t* frame, size_t n) {
            if (stopSignal() != 0 || !out.write(frame, n, writeError)) return false;
            written += n;
            return true;
        },
        error);
    if (e == UnpackError::TooLarge || e == UnpackError::Damaged || e == UnpackError::NotAStream) {
        out.discard();
        std::fprintf(stderr, "%s: %s: %s%s\n", kWho, o.stream.c_str(), error.c_str(),
                     e == UnpackError::TooLarge ? "; --max-bytes raises the limit" : "");
        return 2;
    }
    const bool landed = e != UnpackError::Refused && stopSignal() == 0 && out.land(writeError);
    if (!landed) out.discard();
    if (stopSignal() != 0) return stopped(landed);
    if (out.readerGone()) {
        std::fprintf(stderr, "%s: the reader closed the output early; %ju bytes went to %s\n",
                     kWho, written, o.output.c_str());
        return kExitReaderClosed;
    }
    if (!landed) {
        std::fprintf(stderr, "%s: %s\n", kWho, writeError.c_str());
        return 1;
    }
    return 0;
}
