/*
 * Makes a single output frame from a still picture and places it in the result pane. outputStill
 * and drawStill both go through processFrame, which tones into a work image and binarises from
 * that, so the size of work decides the size at which the picture is processed. sourceFrameAt can
 * supply the source frame; without one, the source pane's picture stands in, uncropped.
 */
#include "core/still_frame.h"

#include <algorithm>

#include "imaging/binarise.h"
#include "imaging/frame_geometry.h"
#include "imaging/tone.h"
#include "source/capture_loader.h"
#include "source/ffmpeg_reader.h"
#include "source/started_source.h"

void processFrame(const cv::Mat& input, const CropRect* crop, const ConversionSettings& s,
                  cv::Mat& work, cv::Mat& out) {
    // The settings are const, so the algorithm is put into a copy of the params, which lasts for
    // both calls.
    OutputParams params = s.params;
    params.algorithm = &algorithmOf(s.algorithm);
    placeAndTone(input, work, crop, params);
    binariseFrame(work, out, 0, params);
}

cv::Mat outputStill(const WindowSettings& s, const cv::Mat& sourceFrame,
                    const cv::Mat& sourcePane) {
    const cv::Mat& input = sourceFrame.empty() ? sourcePane : sourceFrame;
    if (input.empty()) return {};
    const CropRect crop{s.cropX, s.cropY, s.cropWidth, s.cropHeight};
    // The crop is measured in the source frame's pixels, so it cannot be applied to the pane's
    // picture.
    const bool cropped = s.cropEnabled && !sourceFrame.empty();
    cv::Mat work(static_cast<int>(std::max(1u, s.params.outHeight)),
                 static_cast<int>(std::max(1u, s.params.outWidth)), CV_8UC3),
        frame;
    processFrame(input, cropped ? &crop : nullptr, s, work, frame);
    return frame;
}

bool sourceFrameAt(const std::string& path, double ms, cv::Mat& frame) {
    std::unique_ptr<SourceReader> reader;
    if (auto direct = std::make_unique<FfmpegReader>(); direct->open(path)) {
        reader = std::move(direct);
    } else {
        reader = openCapture(path);
    }
    if (!reader) return false;
    // A negative time starts at 0.
    StartedSource started(std::move(reader), std::max(0.0, ms));
    double at = 0;
    const bool read = started.read(frame, at) && !frame.empty();
    started.release();
    return read;
}

bool drawStill(const WindowSettings& s, const cv::Mat& sourceFrame, const cv::Mat& sourcePane,
               cv::Mat& resultPane) {
    if (sourcePane.empty() || resultPane.empty()) return true;
    const bool cropped = s.cropEnabled && !sourceFrame.empty();
    if (cropped || s.params.fit != OutputFit::Stretch) {
        // Shaped as the output will be, then shown as a run shows it.
        const CropRect crop{s.cropX, s.cropY, s.cropWidth, s.cropHeight};
        cv::Mat work(static_cast<int>(std::max(1u, s.params.outHeight)),
                     static_cast<int>(std::max(1u, s.params.outWidth)), CV_8UC3),
            frame;
        // The output size is used here rather than the pane's, since the crop and the fit depend
        // on the output's proportions; fitInto then brings the frame to the pane.
        processFrame(cropped ? sourceFrame : sourcePane, cropped ? &crop : nullptr, s, work, frame);
        fitInto(frame, resultPane, s.outputFit);
        return false;
    }
    cv::Mat work(sourcePane.size(), CV_8UC3);
    // The panes differ by a pixel when the window's width is odd.
    if (sourcePane.size() == resultPane.size()) {
        processFrame(sourcePane, nullptr, s, work, resultPane);
    } else {
        cv::Mat frame;
        processFrame(sourcePane, nullptr, s, work, frame);
        fitInto(frame, resultPane, FitMode::Centre);
    }
    return true;
}

void showInPane(const cv::Mat& picture, cv::Mat& pane, FitMode fit) { fitInto(picture, pane, fit); }

void centreInto(const cv::Mat& old, cv::Mat& fresh) {
    if (old.empty() || fresh.empty() || old.type() != fresh.type()) return;
    // The shared area is the smaller width and height, centred in both. From 380x240 into 400x200
    // it is 380x200, read from (0, 20) and written at (10, 0), which leaves 10 columns of fresh
    // untouched on each side.
    const int w = std::min(old.cols, fresh.cols), h = std::min(old.rows, fresh.rows);
    old(cv::Rect((old.cols - w) / 2, (old.rows - h) / 2, w, h))
        .copyTo(fresh(cv::Rect((fresh.cols - w) / 2, (fresh.rows - h) / 2, w, h)));
}

CropRect frameAreaInPane(const WindowSettings& s, int paneWidth, int paneHeight) {
    const FitPlacement p =
        fitPlacement(cv::Size(static_cast<int>(std::max(1u, s.params.outWidth)),
                              static_cast<int>(std::max(1u, s.params.outHeight))),
                     cv::Size(paneWidth, paneHeight), s.outputFit);
    return {static_cast<uint32_t>(p.target.x), static_cast<uint32_t>(p.target.y),
            static_cast<uint32_t>(p.target.width), static_cast<uint32_t>(p.target.height)};
}
