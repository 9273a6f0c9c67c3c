#pragma once
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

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

// The two halves of encodeFrame, for a run that packs on other threads than
// it writes. packForOutput: the frame's bytes, nothing for a frame encodeFrame
// refuses; turned is a buffer kept for the frame turned to the scan's corner.
std::optional<std::vector<uint8_t>> packForOutput(const cv::Mat& frame, const OutputParams& params,
                                                  cv::Mat& turned);
EncodeResult writePacked(const cv::Mat& frame, const std::vector<uint8_t>& bytes,
                         uint32_t frameNumber, OutputWriter& writer, std::string& error);
