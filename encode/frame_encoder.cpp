#include "encode/frame_encoder.h"

#include "encode/frame_packer.h"

Result<std::vector<uint8_t>> packForOutput(const cv::Mat& frame, const OutputParams& params,
                                           cv::Mat& turned) {
    // A frame that is not the run's output frame is refused untouched, before
    // anything could read past its edges.
    if (frame.empty() || frame.type() != CV_8UC1 ||
        static_cast<uint32_t>(frame.cols) != params.outWidth ||
        static_cast<uint32_t>(frame.rows) != params.outHeight) {
        return Problem(ProblemCode::FrameRefused);
    }
    // From the top left the frame is packed as it is.
    const cv::Mat* working = &frame;
    if (params.scanDirection != LURD) {
        orientFrame(frame, params.scanDirection, turned);
        working = &turned;
    }
    auto bytes = packFrame(*working, params);
    if (!bytes) return Problem(ProblemCode::FrameRefused);
    return std::move(*bytes);
}

Result<void> writePacked(const cv::Mat& frame, const std::vector<uint8_t>& bytes,
                         uint32_t frameNumber, OutputWriter& writer, uint32_t durationUs) {
    // A frame that does not reach the file would shift every later frame of a
    // raw file, so the run must stop rather than go on without it.
    return writer.frame(frame, bytes, frameNumber, durationUs);
}

Result<void> encodeFrame(const cv::Mat& frame, uint32_t frameNumber, const OutputParams& params,
                         OutputWriter& writer, uint32_t durationUs) {
    cv::Mat turned;
    auto bytes = packForOutput(frame, params, turned);
    if (!bytes) return bytes.problem();
    return writePacked(frame, *bytes, frameNumber, writer, durationUs);
}
