// The capture module's entry (see source/capture_module.h): the only symbol
// the module exports.
#include <memory>
#include <type_traits>

#include "source/capture/capture_reader.h"
#include "source/capture_module.h"

extern "C" __attribute__((visibility("default"))) SourceReader* glyphex_capture_open_v1(
    const char* path) {
    // Nothing may leave the module as an exception: the caller is C to it.
    try {
        if (!path) return nullptr;
        auto reader = std::make_unique<CaptureReader>();
        return reader->open(path) ? reader.release() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

static_assert(std::is_same_v<decltype(&glyphex_capture_open_v1), CaptureOpenFunction>);
