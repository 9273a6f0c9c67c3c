/*
 * Converts an 8-bit BGR frame to gray and sizes a one-channel output, whose pixels are left unset.
 */
#include "imaging/gray_frame.h"

#include <opencv2/imgproc.hpp>

bool beginGrayFrame(const cv::Mat& source, cv::Mat& output, cv::Mat& gray, bool mark) {
    if (source.empty() || source.type() != CV_8UC3) return false;
    try {
        cv::cvtColor(source, gray, cv::COLOR_BGR2GRAY);
        output.create(source.size(), CV_8UC1);
    } catch (const cv::Exception&) {
        return false;
    }
    // The mark goes into gray, so later steps reading gray see it as image content.
    if (mark) stampMark(gray, 1, 1);
    return true;
}
