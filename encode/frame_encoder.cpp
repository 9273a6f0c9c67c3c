#include "encode/frame_encoder.h"

#include <cstdio>

#include "encode/bmp_writer.h"
#include "encode/data_file.h"
#include "encode/frame_packer.h"

EncodeResult encodeFrame(const cv::Mat& frame, uint32_t frameNumber, const OutputParams& params,
                         const OutputFile& file) {
    // A frame that is not the run's output frame is refused untouched, before
    // anything could read past its edges.
    if (frame.empty() || frame.type() != CV_8UC1 || frame.cols != params.outWidth ||
        frame.rows != params.outHeight) {
        return EncodeResult::Refused;
    }
    if (file.format == DataFormat::NoData) {
        // The frame as it was binarised, in a picture file of its own; the
        // output file itself stays as it is.
        const std::vector<uint8_t> picture = bmpBytes(frame);
        std::FILE* f = std::fopen(numberedBmpPath(file.path, frameNumber).c_str(), "wb");
        if (f == nullptr) return EncodeResult::WriteFailed;
        const bool written = std::fwrite(picture.data(), 1, picture.size(), f) == picture.size();
        const bool closed = std::fclose(f) == 0;
        return written && closed ? EncodeResult::Handled : EncodeResult::WriteFailed;
    }

    const cv::Mat working = orientFrame(frame, params.scanDirection);
    const auto bytes = packFrame(working, params);
    if (!bytes) return EncodeResult::Refused;

    // A frame that does not reach the file would shift every later frame of a
    // raw file, so the run must stop rather than go on without it.
    if (appendFrameData(file, bytes->data(), bytes->size(), frameNumber) != WriteResult::Ok) {
        return EncodeResult::WriteFailed;
    }
    return EncodeResult::Handled;
}
