#pragma once
#include <cstdint>
#include <opencv2/core.hpp>

#include "types/output_file.h"
#include "types/output_params.h"

enum class EncodeResult : int {
    Handled = 0,       // written, or nothing to write for this format
    Refused = -1,      // unknown scan mode or wrong frame size: nothing written
    WriteFailed = -2,  // the file could not be opened or written: the run must stop
};

// Packs a binarised frame by the rule of the params it was binarised under and
// appends it to the output file, labelled frameNumber.
EncodeResult encodeFrame(const cv::Mat& frame, uint32_t frameNumber, const OutputParams& params,
                         const OutputFile& file);
