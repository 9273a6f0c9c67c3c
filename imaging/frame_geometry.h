#pragma once
// Cropping and stretching frames to the output size, placing images in the
// preview panes, and dimming what lies outside the crop. None of these raises;
// views are used for regions, so no image keeps a region afterwards.
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

#include "types/crop_rect.h"
#include "types/fit_mode.h"
#include "types/output_fit.h"

// Stretches the frame (or, when crop is given, the crop cut at the frame's right
// and bottom edges) to work's size with linear interpolation. A crop whose left
// or top lies outside the frame, or whose width or height is 0, is ignored: the
// whole frame is used. work keeps its size and takes the frame's type; an empty
// frame or an empty work leaves work unchanged.
void cropAndScale(const cv::Mat& frame, cv::Mat& work, const CropRect* crop);

// cropAndScale by an output fit: Stretch is cropAndScale itself; Fit scales
// the frame (or crop) whole into work's centre, aspect kept as fitPlacement's
// AutoFit places it, and sets the rest to barLevel in every channel; Fill
// scales the centre of the frame (or crop) cut to work's aspect, as
// fitPlacement's Fill cuts it, onto the whole of work. Returns the rectangle
// of work the picture covers (empty when an extreme aspect leaves none, or
// when work is left unchanged as cropAndScale leaves it).
cv::Rect cropAndPlace(const cv::Mat& frame, cv::Mat& work, const CropRect* crop, OutputFit fit,
                      uint8_t barLevel);

// The rows of a frame of frameSize that cropAndPlace reads into a work image
// of workSize: rows[r] for each of the frame's rows, set where a linear
// resize takes that row for some output row (the two rows about its centre).
// The rest of the frame may hold anything without changing the work image;
// a caller that relies on it checks it on a real frame first.
std::vector<bool> placementRows(cv::Size frameSize, cv::Size workSize, const CropRect* crop,
                                OutputFit fit);
// The same for the frame's columns.
std::vector<bool> placementColumns(cv::Size frameSize, cv::Size workSize, const CropRect* crop,
                                   OutputFit fit);

// Whether cropAndPlace of frame into a work image of workSize reads none but
// the pixels in both a row and a column set (an empty set: all of them): the
// placement with every other pixel set to 0, and again to 255, is the
// placement of the whole frame. What a caller checks on a real frame before
// it relies on placementRows and placementColumns.
bool placementReadsOnly(const cv::Mat& frame, const std::vector<bool>& rows,
                        const std::vector<bool>& columns, cv::Size workSize, const CropRect* crop,
                        OutputFit fit, uint8_t barLevel);

// Where fitInto reads and writes: a source rectangle scaled onto a target one.
// Either may be empty when an extreme aspect ratio truncates a side to 0.
struct FitPlacement {
    cv::Rect source;
    cv::Rect target;
};
FitPlacement fitPlacement(cv::Size source, cv::Size target, FitMode mode);

// Fills the whole target from source by the fit mode. The target is cleared to
// 0 first; it stays black where nothing is placed, including when the placement
// is empty or the two images differ in type. The target is never reallocated.
void fitInto(const cv::Mat& source, cv::Mat& target, FitMode mode);

// Darkens in place every byte outside (x, y, w, h): v becomes max(v - 96, 0).
// Only 8-bit images are changed.
void dimOutside(cv::Mat& image, uint32_t x, uint32_t y, uint32_t w, uint32_t h);
