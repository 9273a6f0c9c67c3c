#pragma once
// glyphex-cli unpack: a compressed stream (raw, or a C array holding one) back
// to the raw frames it was made from, byte for byte.
#include <string>

namespace CLI {
class App;
}

struct UnpackOptions {
    std::string stream;
    std::string output;
};

CLI::App* addUnpackCommand(CLI::App& app, UnpackOptions& options);

// 0: written. 1: the stream cannot be read or the output written. 2: the
// file is no stream, or a damaged one, or the output is the stream.
int runUnpack(const UnpackOptions& options);
