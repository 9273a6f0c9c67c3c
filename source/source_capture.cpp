/*
 * Tries the direct reader first, so a source it accepts never reaches OpenCV's capture.
 */
#include "source/source_capture.h"

#include "source/capture_loader.h"
#include "source/ffmpeg_reader.h"

bool sourceOpens(const std::string& path) {
    if (FfmpegReader().open(path)) return true;
    return openCapture(path) != nullptr;
}
