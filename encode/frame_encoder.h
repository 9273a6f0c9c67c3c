#pragma once
#include <cstdint>
#include <opencv2/core.hpp>

#include "core/convert_job.h"

enum class EncodeResult : int {
    Handled = 0,       // written, or nothing to write for this format
    Refused = -1,      // unknown scan mode or wrong frame size: nothing written
    WriteFailed = -2,  // the file could not be opened or written: the run must stop
};

// Stamps the mark on the frame, packs it under a private copy of the job's
// params and appends it to the output file, labelled frameNumber.
EncodeResult encodeFrame(cv::Mat& frame, uint32_t frameNumber, ConvertJob& job);
