#include "source/probe.h"

#include "source/capture_property.h"
#include "source/source_capture.h"
#include "source/still_alpha.h"

std::optional<SourceProbe> readSource(const std::string& path) {
    cv::VideoCapture capture;
    if (!openSourceCapture(path, capture)) return std::nullopt;
    try {
        SourceProbe probe;
        if (!capture.read(probe.firstImage) || probe.firstImage.empty()) return std::nullopt;
        probe.rate = rateProperty(capture.get(cv::CAP_PROP_FPS));
        probe.firstFrame = firstFrameProperty(capture.get(cv::CAP_PROP_POS_FRAMES));
        probe.frameCount = countProperty(capture.get(cv::CAP_PROP_FRAME_COUNT));
        probe.width = countProperty(capture.get(cv::CAP_PROP_FRAME_WIDTH));
        probe.height = countProperty(capture.get(cv::CAP_PROP_FRAME_HEIGHT));
        compositeStillAlpha(path, probe.frameCount, probe.firstImage);
        return probe;
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}
