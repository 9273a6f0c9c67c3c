#pragma once
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>

#include "encode/output_writer.h"
#include "types/output_params.h"

enum class EncodeResult : int {
    Handled = 0,       // written
    Refused = -1,      // unknown scan mode or wrong frame size: nothing written
    WriteFailed = -2,  // the writer failed (reason in error): the run must stop
};

// Packs a binarised frame by the rule of the params it was binarised under and
// hands it to the run's writer, labelled frameNumber.
EncodeResult encodeFrame(const cv::Mat& frame, uint32_t frameNumber, const OutputParams& params,
                         OutputWriter& writer, std::string& error);
