#pragma once
// The steps every binarisation algorithm shares: convert the source to gray,
// stamp the mark on it, run the algorithm's own step from gray into output,
// stamp the mark on the output. mark: whether to stamp it at all.
#include <opencv2/core.hpp>

#include "imaging/frame_mark.h"

// Checks the source, makes the gray image (marked when mark is set) and sizes
// output; false when the source breaks the contract or OpenCV cannot allocate.
bool beginGrayFrame(const cv::Mat& source, cv::Mat& output, cv::Mat& gray, bool mark);

// Returns 0; -1 with the output untouched when the source breaks the contract,
// and -1 with the output unfinished when OpenCV cannot allocate for the step.
// gray: the buffer the gray image is made in, kept by a caller that makes
// many frames (a large one made afresh faults its pages in every time).
template <class Step>
int inGrayFrame(const cv::Mat& source, cv::Mat& output, bool mark, cv::Mat& gray, Step step) {
    if (!beginGrayFrame(source, output, gray, mark)) return -1;
    try {
        step(gray, output);
    } catch (const cv::Exception&) {
        return -1;
    }
    if (mark) stampMark(output, 1, 1);
    return 0;
}
