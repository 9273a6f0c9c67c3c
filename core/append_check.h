#pragma once
// Whether a run may add to the file already at its output. An append adds
// only to a file that looks like one of ours, so a mistyped path does not
// grow someone's notes: C text that ends with our array's tail, or raw data
// of whole frames of the size and rule asked for. An empty file, a new one
// and a device are fine; a compressed stream is never appended to. The front
// ends word the refusal.
#include <cstdint>
#include <string>

#include "core/window_settings.h"

enum class AppendRefusal {
    None,
    NotCArray,       // C output, and the file does not end with "};" or a named array's tail
    NotWholeFrames,  // raw output, and size is not a whole number of frames of frameBytes
    Stream,          // a compressed stream would come after the file's own data
};

struct AppendCheck {
    AppendRefusal refusal = AppendRefusal::None;
    uintmax_t size = 0;       // the file's bytes
    uint32_t frameBytes = 0;  // one frame's, at the settings' size and rule

    bool ok() const { return refusal == AppendRefusal::None; }
};

AppendCheck checkAppendTarget(const std::string& path, const ConversionSettings& s);
