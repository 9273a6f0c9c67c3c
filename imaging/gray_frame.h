#pragma once
// The steps every binarisation algorithm shares: convert the source to gray,
// stamp the mark on it, run the algorithm's own step from gray into output,
// stamp the mark on the output.
#include <opencv2/core.hpp>

#include "imaging/frame_mark.h"

// Whether the steps stamp the mark on this thread. The algorithms keep the
// table's one signature, so the run's choice reaches them through this
// per-thread switch, which binariseFrame sets around each call; a thread's
// own flag cannot race with another run's.
bool markStamping();

class MarkStampingScope {
public:
    explicit MarkStampingScope(bool stamp);
    ~MarkStampingScope();
    MarkStampingScope(const MarkStampingScope&) = delete;
    MarkStampingScope& operator=(const MarkStampingScope&) = delete;

private:
    bool previous_;
};

// Checks the source, makes the marked gray image and sizes output; false when
// the source breaks the contract or OpenCV cannot allocate.
bool beginGrayFrame(const cv::Mat& source, cv::Mat& output, cv::Mat& gray);

// Returns 0; -1 with the output untouched when the source breaks the contract,
// and -1 with the output unfinished when OpenCV cannot allocate for the step.
template <class Step>
int inGrayFrame(const cv::Mat& source, cv::Mat& output, Step step) {
    cv::Mat gray;
    if (!beginGrayFrame(source, output, gray)) return -1;
    try {
        step(gray, output);
    } catch (const cv::Exception&) {
        return -1;
    }
    if (markStamping()) stampMark(output, 1, 1);
    return 0;
}
