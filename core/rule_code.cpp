/*
 * Builds a rule's pixel-to-bit table by probing the packer itself, so the table follows whatever
 * the packer does. Each probe packs a whole frame, so the work grows with the square of the pixel
 * count.
 */
#include "core/rule_code.h"

#include <opencv2/core.hpp>

#include "encode/frame_packer.h"

std::vector<PixelPlace> pixelPlaces(const ModuloRule& rule, int width, int height) {
    std::vector<PixelPlace> places(static_cast<size_t>(width) * height);
    OutputParams params;
    params.outWidth = width;
    params.outHeight = height;
    setRule(params, rule);
    // One dark pixel at a time through the packer: the one set bit is its place.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            cv::Mat frame(height, width, CV_8UC1, cv::Scalar(255));
            frame.at<uint8_t>(y, x) = 0;
            const auto bytes = packFrame(orientFrame(frame, rule.scanDirection), params);
            // The table comes back empty if packing fails, so test for that before indexing.
            if (!bytes) return {};
            for (size_t i = 0; i < bytes->size(); ++i) {
                const uint8_t b = (*bytes)[i];
                if (b == 0) continue;
                int bit = 0;
                while (!(b & (1 << bit))) ++bit;
                // Row by row: at width 128, x 5, y 2 is entry 261.
                places[static_cast<size_t>(y) * width + x] = {static_cast<int>(i), bit};
                break;
            }
        }
    }
    return places;
}
