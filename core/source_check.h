#pragma once
// Whether a source may be read, decided in one place for both front ends:
// what the path is, before anything decodes it; then whether it opens (and,
// when asked, its probe); then whether the capture module that reading it
// needed loaded. The front ends word the refusal.
#include <string>

#include "core/window_settings.h"
#include "source/capture_loader.h"
#include "source/probe.h"

enum class SourceRefusal {
    None,
    NotThere,         // no such file, nor the first picture of a sequence it names
    NotAFile,         // a named pipe, folder, device or socket: detail says which
    TooLarge,         // a picture over the size limit: detail says its size
    Unopenable,       // neither reader opens it, or it yields no first frame
    NoCaptureModule,  // it opened, but the capture module it needed did not load
};

struct SourceCheck {
    SourceRefusal refusal = SourceRefusal::None;
    // NotAFile: "is a named pipe" and the like; TooLarge: "12000 x 12000
    // pixels (144.0 megapixels), over the limit of 100 megapixels".
    std::string detail;

    bool ok() const { return refusal == SourceRefusal::None; }
};

// The probe's figures plus what the source is beyond them.
struct ProbeFacts {
    SourceProbe probe;
    bool still = false;  // a single picture, not a clip
    std::string codec;   // the container's four characters; empty when not given
};

// What the path is: NotThere, NotAFile or TooLarge; None when it may be tried.
SourceCheck sourceKindCheck(const std::string& path);

// The whole check before a run: sourceKindCheck, then whether the source
// opens. With probed, the probe goes into the settings (applyProbe) with path
// as the source; with facts, the probe and what the source is go there.
// Neither is touched unless the source opens; only then is a capture module
// that did not load a refusal. Without either, only whether it opens is
// asked and nothing stays open.
SourceCheck checkSource(const std::string& path, WindowSettings* probed = nullptr,
                        ProbeFacts* facts = nullptr);

// The capture module as far as something looked it up and it did not load;
// nullptr when it loaded or nothing has asked for it yet.
const CaptureModule* captureModuleMissing();
