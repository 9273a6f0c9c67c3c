#include "imaging/diffusion.h"

#include "imaging/diffusion_kernel.h"
#include "imaging/gray_frame.h"

int diffuseStandard(const cv::Mat& source, cv::Mat& output, uint32_t, double g, double T) {
    return inGrayFrame(source, output, [g, T](const cv::Mat& gray, cv::Mat& out) {
        diffuseGray(gray, out, kStandardOrder, g, T);
    });
}

int diffuseFourDirection(const cv::Mat& source, cv::Mat& output, uint32_t counter, double g,
                         double T) {
    return inGrayFrame(source, output, [counter, g, T](const cv::Mat& gray, cv::Mat& out) {
        diffuseGray(gray, out, fourDirectionOrder(counter), g, T);
    });
}
