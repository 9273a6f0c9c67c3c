#pragma once
// The output file: raw packed frames, or a C array LCDData. Every step opens the
// file, writes and closes it, so the file on disk is whole between frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "types/output_file.h"

// "c" gives CArray and "bmp" NoData (no data file: the frame encoder writes
// each frame as a BMP beside it), in any ASCII case; anything else Raw.
DataFormat dataFormatOf(const std::string& outputType);

enum class WriteResult {
    Ok,
    OpenFailed,   // the file could not be opened; nothing was written
    WriteFailed,  // a write or the close failed; the file may hold part of the step
};

// Creates or truncates the file (or, to append, opens it keeping what it
// holds); writes the C head for CArray.
WriteResult writeDataHead(const OutputFile& file);
// Appends one frame block in the file's format; nothing for NoData.
WriteResult appendFrameData(const OutputFile& file, const uint8_t* bytes, size_t n,
                            uint32_t frameNumber);
// Appends the C tail for CArray; does nothing otherwise. The named C forms
// state frameCount, the frames the run wrote.
WriteResult writeDataTail(const OutputFile& file, uint32_t frameCount = 0);

// The text of one C frame block: the label and the byte texts.
std::string cFrameBlock(const uint8_t* bytes, size_t n, uint32_t frameNumber);
