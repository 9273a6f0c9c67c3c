#pragma once
// glyphex-cli unpack: a compressed stream (raw, or a C array holding one) back
// to the raw frames it was made from, byte for byte.
#include <cstdint>
#include <string>

namespace CLI {
class App;
}

// What unpack writes at most unless told otherwise: a header of a few bytes
// may declare 65535 frames of 64 KB.
inline constexpr uint64_t kUnpackLimit = uint64_t{256} << 20;

struct UnpackOptions {
    std::string stream;
    std::string output;
    uint64_t maxBytes = kUnpackLimit;
};

CLI::App* addUnpackCommand(CLI::App& app, UnpackOptions& options);

// 0: written. 1: the stream cannot be read or the output written. 2: the
// file is no stream, a damaged one, one that declares more than maxBytes
// of frames, or the output is the stream; nothing is written then. 4: the
// output's reader closed it early. 128 + the signal: stopped
// (cli/cli_signals.h).
int runUnpack(const UnpackOptions& options);
