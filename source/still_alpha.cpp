/*
 * Reads a still again with its alpha and blends it over a gray level. The caller's frame is
 * replaced only once the whole result is built, so an early return or an OpenCV exception leaves
 * it as it was.
 */
#include "source/still_alpha.h"

#include <opencv2/imgcodecs.hpp>

#include "source/capture_loader.h"

bool compositeStillAlpha(const std::string& path, uint32_t frameCount, cv::Mat& frame,
                         uint8_t background) {
    if (path.empty() || frameCount > 1 || frame.empty()) return false;
    try {
        // The reader's own check of the file's signature: a video never passes.
        if (!pictureReadable(path)) return false;
        const cv::Mat picture = readPicture(path, cv::IMREAD_UNCHANGED);
        // The loop below reads four floats a pixel, with the alpha at index 3, so other channel
        // counts must stop here.
        if (picture.empty() || picture.channels() != 4 || picture.size() != frame.size())
            return false;
        // 16-bit pictures weigh their alpha against 65535, so work in floats.
        cv::Mat colour;
        picture.convertTo(colour, CV_32F, picture.depth() == CV_16U ? 1.0 / 65535 : 1.0 / 255);
        cv::Mat out(picture.size(), CV_8UC3);
        const float b = background / 255.0f;
        for (int y = 0; y < colour.rows; ++y) {
            const auto* p = colour.ptr<cv::Vec4f>(y);
            auto* q = out.ptr<cv::Vec3b>(y);
            for (int x = 0; x < colour.cols; ++x) {
                const float a = p[x][3];
                // On background 255, a stored 0 with alpha 128 of 255 gives (0 + 1 * 127 / 255) *
                // 255 = 127.
                for (int c = 0; c < 3; ++c)
                    q[x][c] = cv::saturate_cast<uint8_t>((p[x][c] * a + b * (1 - a)) * 255);
            }
        }
        frame = out;
        return true;
    } catch (const cv::Exception&) {
        return false;
    }
}
