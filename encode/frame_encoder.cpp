#include "encode/frame_encoder.h"

#include "encode/frame_packer.h"

std::optional<std::vector<uint8_t>> packForOutput(const cv::Mat& frame, const OutputParams& params,
                                                  cv::Mat& turned) {
    // A frame that is not the run's output frame is refused untouched, before
    // anything could read past its edges.
    if (frame.empty() || frame.type() != CV_8UC1 ||
        static_cast<uint32_t>(frame.cols) != params.outWidth ||
        static_cast<uint32_t>(frame.rows) != params.outHeight) {
        return std::nullopt;
    }
    // From the top left the frame is packed as it is.
    if (params.scanDirection == LURD) return packFrame(frame, params);
    orientFrame(frame, params.scanDirection, turned);
    return packFrame(turned, params);
}

EncodeResult writePacked(const cv::Mat& frame, const std::vector<uint8_t>& bytes,
                         uint32_t frameNumber, OutputWriter& writer, std::string& error) {
    // A frame that does not reach the file would shift every later frame of a
    // raw file, so the run must stop rather than go on without it.
    if (!writer.frame(frame, bytes, frameNumber, error)) return EncodeResult::WriteFailed;
    return EncodeResult::Handled;
}

EncodeResult encodeFrame(const cv::Mat& frame, uint32_t frameNumber, const OutputParams& params,
                         OutputWriter& writer, std::string& error) {
    cv::Mat turned;
    const auto bytes = packForOutput(frame, params, turned);
    if (!bytes) return EncodeResult::Refused;
    return writePacked(frame, *bytes, frameNumber, writer, error);
}
