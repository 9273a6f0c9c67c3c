#include "encode/frame_encoder.h"

#include "encode/data_file.h"
#include "encode/frame_packer.h"
#include "imaging/frame_mark.h"

EncodeResult encodeFrame(cv::Mat& frame, uint32_t frameNumber, ConvertJob& job) {
    // One copy for the whole frame: a refill by the window cannot change the
    // rule halfway through it.
    const OutputParams params = job.params.load();
    // A frame that is not the run's output frame is refused untouched, before
    // anything could read past its edges.
    if (frame.empty() || frame.type() != CV_8UC1 || frame.cols != params.outWidth ||
        frame.rows != params.outHeight) {
        return EncodeResult::Refused;
    }
    // The encode stage has stamped the mark already; stamping again changes nothing.
    stampMark(frame, 1, 1);
    if (dataFormatOf(job.outputType.load()) == DataFormat::NoData) return EncodeResult::Handled;

    const cv::Mat working = orientFrame(frame, params.scanDirection);
    const auto bytes = packFrame(working, params);
    if (!bytes) return EncodeResult::Refused;

    // A frame that does not reach the file would shift every later frame of a
    // raw file, so the run must stop rather than go on without it.
    if (appendFrameData(job, bytes->data(), bytes->size(), frameNumber) != WriteResult::Ok) {
        return EncodeResult::WriteFailed;
    }
    return EncodeResult::Handled;
}
