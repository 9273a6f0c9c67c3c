#pragma once
// What a run writes to, decided once when the run starts.
#include <cstdint>
#include <string>

#include "types/c_array_style.h"

// Bmp and Xbm: no data file; every frame a picture of its own beside the
// output path (encode/picture_files.h).
enum class DataFormat { Raw, CArray, Bmp, Xbm };

struct OutputFile {
    std::string path;  // UTF-8
    DataFormat format = DataFormat::Raw;
    bool append = false;  // keep what the file holds; otherwise it is replaced
    CArrayStyle cArray;   // named C forms; only CArray reads it
    // What the named C forms state as constants.
    uint32_t frameWidth = 0, frameHeight = 0, frameBytes = 0;
    uint32_t frameMs = 0;  // one frame's time, rounded to whole milliseconds
    std::string ruleCode;  // named in the head's comment, for reading the file back
};
