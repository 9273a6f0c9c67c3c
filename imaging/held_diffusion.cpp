/*
 * Diffuses each frame against the last kept output, or without it when a run starts or the size
 * changes.
 */
#include "imaging/held_diffusion.h"

#include "imaging/gray_frame.h"

int HeldDiffusion::operator()(const cv::Mat& source, cv::Mat& output, uint32_t counter, double,
                              double T) {
    // Decided here but acted on only once the source passes the contract.
    const bool fresh = counter == 0 || previous_.size() != source.size();
    const int result = inGrayFrame(source, output, [&](const cv::Mat& gray, cv::Mat& out) {
        if (fresh)
            diffuseClassicGray(gray, out, kernel_, T);
        else
            diffuseClassicGrayHeld(gray, previous_, out, kernel_, T, band_);
    });
    // After a failure output may be unfinished, so the older frame stays; copyTo shares no pixels
    // with output.
    if (result == 0) output.copyTo(previous_);
    return result;
}
