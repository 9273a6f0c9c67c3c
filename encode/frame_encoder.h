#pragma once
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>

#include "encode/output_writer.h"
#include "types/output_params.h"
#include "types/problem.h"

// Packs a binarised frame by the rule of the params it was binarised under and
// hands it to the run's writer, labelled frameNumber. FrameRefused: an unknown
// scan mode or a frame not of the run's size, nothing written; any other
// problem is the writer's, and the run must stop.
Result<void> encodeFrame(const cv::Mat& frame, uint32_t frameNumber, const OutputParams& params,
                         OutputWriter& writer);
