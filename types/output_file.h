#pragma once
// What a run writes to, decided once when the run starts.
#include <cstdint>
#include <string>

#include "types/c_array_style.h"
#include "types/stream_style.h"

// Bmp and Xbm: no data file; every frame a picture of its own beside the
// output path (encode/picture_files.h). Stream: the compressed frame stream
// (encode/frame_stream.h), raw or as a named C array.
enum class DataFormat { Raw, CArray, Bmp, Xbm, Stream };

// One frame's time exactly: num / den microseconds (num 0: not known).
struct FramePeriod {
    uint32_t num = 0;
    uint16_t den = 1;
    bool operator==(const FramePeriod&) const = default;
};

struct OutputFile {
    std::string path;  // UTF-8
    DataFormat format = DataFormat::Raw;
    bool append = false;  // keep what the file holds; otherwise it is replaced
    CArrayStyle cArray;   // named C forms; only CArray reads it
    // What the named C forms state as constants.
    uint32_t frameWidth = 0, frameHeight = 0, frameBytes = 0;
    uint32_t frameMs = 0;  // one frame's time, rounded to whole milliseconds
    FramePeriod framePeriod;  // the same exactly, for a player that keeps time
    // Every frame is shown for its own time (one output frame per source
    // frame): a stream's records carry it, frameMs and framePeriod are the
    // average.
    bool frameTimes = false;
    std::string ruleCode;  // named in the head's comment, for reading the file back
    StreamStyle stream;    // only Stream reads it
    bool litOne = false;   // a 1 bit is a lit pixel (the frames were inverted)
    uint64_t maxBytes = 0; // the data may not grow past this; 0: no limit
    bool newFilesOnly = false;  // refuse to replace or add to a file that is there
};
