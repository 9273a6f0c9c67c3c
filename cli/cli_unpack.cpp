#include "cli/cli_unpack.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/cli_panel.h"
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
    RunFiles files;
    files.reads(o.stream, FileRole::Data);
    files.writes(o.output, FileRole::Output);
    if (const auto clash = firstClash(files)) {
        std::fprintf(stderr, "glyphex-cli unpack: %s\n", clashText(*clash).c_str());
        return clash->kind == FileClash::Kind::LinkLoop ? 1 : 2;
    }
    PanelData data;
    // A C file's first array, or the file's bytes as they are.
    if (readPanelData(o.stream, {}, data) != PanelDataError::None) {
        std::fprintf(stderr, "glyphex-cli unpack: cannot read %s\n", o.stream.c_str());
        return 1;
    }
    if (!isFrameStream(data.bytes.data(), data.bytes.size())) {
        std::fprintf(stderr, "glyphex-cli unpack: %s holds no compressed stream\n",
                     o.stream.c_str());
        return 2;
    }
    // The frames go out as they are decoded; the declared size is checked
    // before the first, so a small file cannot make a huge one.
    std::string error;
    StagedFile out;
    if (!out.open(o.output, false, error)) {
        std::fprintf(stderr, "glyphex-cli unpack: %s\n", error.c_str());
        return 1;
    }
    std::string writeError;
    const UnpackError e = forEachStreamFrame(
        data.bytes.data(), data.bytes.size(), o.maxBytes,
        [&](const uint8_t* frame, size_t n) { return out.write(frame, n, writeError); }, error);
    if (e == UnpackError::TooLarge || e == UnpackError::Damaged || e == UnpackError::NotAStream) {
        out.discard();
        std::fprintf(stderr, "glyphex-cli unpack: %s: %s%s\n", o.stream.c_str(), error.c_str(),
                     e == UnpackError::TooLarge ? "; --max-bytes raises the limit" : "");
        return 2;
    }
    if (e == UnpackError::Refused || !out.land(writeError)) {
        out.discard();
        std::fprintf(stderr, "glyphex-cli unpack: %s\n", writeError.c_str());
        return 1;
    }
    return 0;
}
