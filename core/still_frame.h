#pragma once
// The result pane between runs: the still (the source's first frame, or the
// picture the window opens with) made into a frame by the calls a run's
// process stage makes (placed, toned, binarised, inverted and marked), then
// shown in the pane.
#include <opencv2/core.hpp>
#include <string>

#include "core/window_settings.h"
#include "types/crop_rect.h"
#include "types/fit_mode.h"

// One input as the process stage makes the first frame of a run from it:
// placed into work (cropped when crop is given, scaled or fitted to work's
// size by the params' fit) and toned, then binarised into out by the
// settings' algorithm, inverted and marked as the params say.
void processFrame(const cv::Mat& input, const CropRect* crop, const ConversionSettings& s,
                  cv::Mat& work, cv::Mat& out);

// The frame a run makes from the still, at the output's size: from the
// source's frame (its crop while "修改" is checked) when one is given, else
// from the source pane's picture. Empty while both are.
cv::Mat outputStill(const WindowSettings& s, const cv::Mat& sourceFrame,
                    const cv::Mat& sourcePane);

// The source's frame on screen at ms, read as a run that starts there reads
// its first frame (the direct reader, else the capture). False when none is.
bool sourceFrameAt(const std::string& path, double ms, cv::Mat& frame);

// Draws the still into the result pane (8-bit gray, kept at its size). With
// the crop unlocked and the source's frame given, or a fit other than
// Stretch, the frame is made at the output size from the crop of the source's
// frame (or from the source pane's picture) and placed in the pane by the
// result pane's fit. Otherwise the source pane's picture is binarised at the
// pane's own size, and centred when the two panes differ by a pixel. Returns
// whether the frame covers the whole pane; nothing is drawn while either
// pane is empty.
bool drawStill(const WindowSettings& s, const cv::Mat& sourceFrame, const cv::Mat& sourcePane,
               cv::Mat& resultPane);

// A picture shown in a pane (the source's frame, a frame played back): the
// pane is filled from it by the pane's fit, as a run fills it.
void showInPane(const cv::Mat& picture, cv::Mat& pane, FitMode fit);

// A pane's old picture's centre into its fresh image of another size, cropped
// or with what fresh held around it (the start-up picture, which has no fit).
// Nothing when either is empty or the two differ in type.
void centreInto(const cv::Mat& old, cv::Mat& fresh);

// The part of a result pane of that size that a frame of the output's size
// covers, placed by the result pane's fit: where the panel look is drawn when
// the still does not cover the whole pane.
CropRect frameAreaInPane(const WindowSettings& s, int paneWidth, int paneHeight);
