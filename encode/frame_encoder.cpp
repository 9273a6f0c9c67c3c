#include "encode/frame_encoder.h"

#include "encode/frame_packer.h"

Result<void> encodeFrame(const cv::Mat& frame, uint32_t frameNumber, const OutputParams& params,
                         OutputWriter& writer) {
    // A frame that is not the run's output frame is refused untouched, before
    // anything could read past its edges.
    if (frame.empty() || frame.type() != CV_8UC1 ||
        static_cast<uint32_t>(frame.cols) != params.outWidth ||
        static_cast<uint32_t>(frame.rows) != params.outHeight) {
        return Problem(ProblemCode::FrameRefused);
    }
    const cv::Mat working = orientFrame(frame, params.scanDirection);
    const auto bytes = packFrame(working, params);
    if (!bytes) return Problem(ProblemCode::FrameRefused);

    // A frame that does not reach the file would shift every later frame of a
    // raw file, so the run must stop rather than go on without it.
    return writer.frame(frame, *bytes, frameNumber);
}
