/*
 * Turns a path into a probe in three steps: the size check, the choice of a reader, then one
 * decoded frame with the properties around it. Each step that fails ends the probe with nothing.
 */
#include "source/probe.h"

#include "source/capture_loader.h"
#include "source/capture_property.h"
#include "source/ffmpeg_reader.h"
#include "source/picture_size.h"
#include "source/still_alpha.h"

// The readers and the still's compositing keep OpenCV's exceptions to
// themselves: nothing here throws.
std::optional<SourceProbe> probeOpened(SourceReader& reader, const std::string& path) {
    SourceProbe probe;
    double ms = 0;
    if (!reader.read(probe.firstImage, ms) || probe.firstImage.empty()) return std::nullopt;
    probe.rate = rateProperty(reader.rate());
    probe.firstFrame = firstFrameProperty(reader.fact(SourceFact::PositionFrames));
    probe.frameCount = countProperty(reader.frameCount());
    probe.width = countProperty(reader.fact(SourceFact::FrameWidth));
    probe.height = countProperty(reader.fact(SourceFact::FrameHeight));
    probe.fourcc = reader.fact(SourceFact::Fourcc);
    // The end time is in milliseconds: 2500 gives 2.5 seconds.
    probe.duration = reader.timing().endMs / 1000;
    // Needs the frame count set above, which tells a still from a video, and changes firstImage in
    // place.
    compositeStillAlpha(path, probe.frameCount, probe.firstImage);
    return probe;
}

std::optional<SourceProbe> readSource(const std::string& path) {
    if (!checkPictureSize(path)) return std::nullopt;
    return readSizeCheckedSource(path);
}

std::optional<SourceProbe> readSizeCheckedSource(const std::string& path) {
    FfmpegReader direct;
    // Once the direct reader opens the source its answer is final: if it then yields no frame, the
    // capture is not tried.
    if (direct.open(path)) return probeOpened(direct, path);
    const std::unique_ptr<SourceReader> capture = openCapture(path);
    if (!capture) return std::nullopt;
    return probeOpened(*capture, path);
}
