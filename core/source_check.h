#pragma once
// Whether a source may be read, decided in one place for both front ends:
// what the path is, before anything decodes it; then whether it opens (and,
// when asked, its probe and whether the capture module that reading it
// needed loaded). The front ends word the refusal.
#include <optional>
#include <string>

#include "core/window_settings.h"
#include "source/capture_loader.h"
#include "source/probe.h"
#include "types/problem.h"

enum class SourceRefusal {
    None,
    NotThere,  // no such file, nor the first picture of a sequence it names
    // What else it is: FFmpeg waits for a writer on a named pipe, and a run
    // opens its source again after the probe, so only a file that can be
    // read from the start again is a source.
    NamedPipe,
    Folder,
    CharacterDevice,
    Socket,
    NotRegular,       // anything else but a regular file or a block device
    TooLarge,         // a picture over the size limit: problem holds its size
    Unopenable,       // neither reader opens it, or it yields no first frame
    NoCaptureModule,  // it opened, but the capture module it needed did not load
};

struct SourceCheck {
    SourceRefusal refusal = SourceRefusal::None;
    std::optional<Problem> problem;  // TooLarge: PictureTooLarge with its figures

    bool ok() const { return refusal == SourceRefusal::None; }
};

// The probe's figures plus what the source is beyond them.
struct ProbeFacts {
    SourceProbe probe;
    bool still = false;  // a single picture, not a clip
    std::string codec;   // the container's four characters; empty when not given
};

// What the path is: NotThere, what else than a file it is, or TooLarge; None
// when it may be tried.
SourceCheck sourceKindCheck(const std::string& path);

// The whole check before a run: sourceKindCheck, then whether the source
// opens. With probed, the probe goes into the settings (applyProbe) with path
// as the source; with facts, the probe and what the source is go there.
// Neither is touched unless the source opens; only then is a capture module
// that did not load a refusal. Without either, only whether it opens is
// asked and nothing stays open. kindChecked: sourceKindCheck has passed
// already, so its reading of the file is not done again.
SourceCheck checkSource(const std::string& path, WindowSettings* probed = nullptr,
                        ProbeFacts* facts = nullptr, bool kindChecked = false);

// The capture module as far as something looked it up and it did not load;
// nullptr when it loaded or nothing has asked for it yet.
const CaptureModule* captureModuleMissing();
