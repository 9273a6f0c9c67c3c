#include "cli/cli_unpack.h"

#include <CLI/CLI.hpp>
#include <cstdio>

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
    std::string error;
    const auto raw = unpackStream(data.bytes.data(), data.bytes.size(), error);
    if (!raw) {
        std::fprintf(stderr, "glyphex-cli unpack: %s: %s\n", o.stream.c_str(), error.c_str());
        return 2;
    }
    if (!writeFileStaged(o.output, std::string(raw->begin(), raw->end()), error)) {
        std::fprintf(stderr, "glyphex-cli unpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
