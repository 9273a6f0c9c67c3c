#pragma once
// What a run is: copied whole when it starts, so edits to these reach only
// the next run. What the window may change during a run (the params, the
// crop, the rates, the range) stays in the job as whole values of its own.
#include <cstdint>
#include <string>

#include "types/c_array_style.h"
#include "types/source_decoder.h"
#include "types/stream_style.h"

struct RunSpec {
    std::string sourcePath;  // UTF-8
    std::string outputPath;  // UTF-8
    std::string outputType;  // extension without its dot
    CArrayStyle cArray;      // the named C forms
    StreamStyle stream;      // the compressed stream
    uint64_t maxBytes = 0;   // the most the data may take; 0: no limit
    uint8_t stillBackground = 255;  // the gray a picture's transparent pixels lie on
    double captureRate = 0;  // the rate the source reports (seek, times)
    int32_t frameCount = 0;  // the source's frame count; 0 or -1 unknown
    uint32_t startFrame = 0;          // the range's first source frame (the seek)
    uint32_t endFrame = 0xFFFFFFFFu;  // its end in source frames; 4294967295: none
    // One output frame per source frame, each shown for the source's own
    // time, instead of frames at an output rate.
    bool rateSource = false;
    // Who decodes the source. A source the direct reader refuses is decoded
    // with the capture whatever this says.
    SourceDecoder decoder = SourceDecoder::Direct;
    // The caller promises that the crop, the output size and the fit stay as
    // they are for the whole run and that nothing shows the source frames, so
    // the decoder may convert only the rows the scaling reads. The window
    // leaves it off: its left pane shows whole frames and its crop moves.
    bool fixedPlacement = false;
    // The caller promises that the source and output rates stay as they are
    // for the whole run, so source frames the rate conversion drops may be
    // left undecoded where no other frame needs them.
    bool fixedRates = false;
    // Files beside the output (a stream's decoder, a player's folder) are
    // replaced whoever wrote them; otherwise only those this program wrote.
    bool replaceAny = false;
    // The run may only make files that are not there yet: it refuses to
    // replace or add to any (an output a settings file names out of its folder).
    bool newFilesOnly = false;
};
