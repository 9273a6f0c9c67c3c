#pragma once
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "encode/output_writer.h"
#include "types/output_params.h"
#include "types/problem.h"

// Packs a binarised frame by the rule of the params it was binarised under and
// hands it to the run's writer, labelled frameNumber and shown durationUs. FrameRefused: an unknown
// scan mode or a frame not of the run's size, nothing written; any other
// problem is the writer's, and the run must stop.
Result<void> encodeFrame(const cv::Mat& frame, uint32_t frameNumber, const OutputParams& params,
                         OutputWriter& writer, uint32_t durationUs = 0);

// The two halves of encodeFrame, for a run that packs on other threads than
// it writes. packForOutput: the frame's bytes, or FrameRefused where
// encodeFrame refuses; turned is a buffer kept for the frame turned to the
// scan's corner.
Result<std::vector<uint8_t>> packForOutput(const cv::Mat& frame, const OutputParams& params,
                                           cv::Mat& turned);
Result<void> writePacked(const cv::Mat& frame, const std::vector<uint8_t>& bytes,
                         uint32_t frameNumber, OutputWriter& writer, uint32_t durationUs = 0);
