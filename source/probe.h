#pragma once
// Probing a source: its rate, first frame position, frame count and size, and
// its first frame for the preview panes.
#include <cstdint>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "source/frame_reader.h"

struct SourceProbe {
    double rate = 0.0;        // frames per second; 0 when unknown
    uint32_t firstFrame = 0;  // position of the first frame
    uint32_t frameCount = 0;  // 0 when unknown (a still picture)
    uint32_t width = 0;
    uint32_t height = 0;
    cv::Mat firstImage;  // the first frame, 8-bit BGR
    double fourcc = 0;   // the codec's four characters as CAP_PROP_FOURCC packs them
    // Seconds the source plays, from the stream's duration (a GIF's delays
    // summed, which its frame count over its rate is not); 0 when unknown.
    double duration = 0;
};

// Opens path, reads its first frame and its properties, and releases it.
// Nothing when the file does not open or yields no first frame, or declares
// a picture over the size limit (source/picture_size.h), which is refused
// before anything is decoded. The direct
// reader answers, with the values OpenCV's capture gives; the capture (from
// the capture module) only for a source the direct reader refuses.
std::optional<SourceProbe> readSource(const std::string& path);
// readSource for a caller that has just checked the picture size
// (checkPictureSize passed): the file's header is not read for it again.
std::optional<SourceProbe> readSizeCheckedSource(const std::string& path);

// The probe of path from a reader just opened over it: its first frame read
// as it stands (no seek), then its properties.
std::optional<SourceProbe> probeOpened(SourceReader& reader, const std::string& path);
