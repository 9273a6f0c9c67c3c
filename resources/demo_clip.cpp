/*
 * Draws each frame from its index alone and encodes the frames in order. demoFrame turns the index
 * into a time in seconds, and every movement is a function of that time, so no state passes
 * between frames and any frame can be drawn by itself. Later shapes cover earlier ones: gradient,
 * ball, box, then the texts.
 */
#include "resources/demo_clip.h"

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

cv::Mat demoFrame(int index, cv::Size size, double fps) {
    const double t = index / fps;
    const double w = size.width, h = size.height;
    cv::Mat frame(size, CV_8UC3);
    // A slow diagonal gradient, so the diffusions have shades to work on.
    for (int y = 0; y < size.height; ++y) {
        auto* row = frame.ptr<cv::Vec3b>(y);
        for (int x = 0; x < size.width; ++x) {
            const int v = static_cast<int>(255 * (0.5 + 0.5 * std::sin((x + y) / w * 3 + t)));
            row[x] = cv::Vec3b(static_cast<uchar>(v), static_cast<uchar>(v / 2),
                               static_cast<uchar>(255 - v));
        }
    }
    // The swing is half the side less the radius, which keeps the whole ball in the picture: at
    // 320 x 240, r is 40 and the centre's x runs from 40 to 280.
    const int r = static_cast<int>(std::min(w, h) / 6);
    const cv::Point ball(static_cast<int>(w / 2 + (w / 2 - r) * std::sin(t * 1.3)),
                         static_cast<int>(h / 2 + (h / 2 - r) * std::cos(t * 1.7)));
    cv::circle(frame, ball, r, cv::Scalar(255, 255, 255), cv::FILLED, cv::LINE_AA);
    cv::circle(frame, ball, r / 2, cv::Scalar(0, 0, 0), cv::FILLED, cv::LINE_AA);

    const cv::Point centre(static_cast<int>(w * 0.3), static_cast<int>(h * 0.35));
    const cv::RotatedRect box(centre,
                              cv::Size2f(static_cast<float>(w / 4), static_cast<float>(h / 5)),
                              static_cast<float>(t * 60));
    cv::Point2f corners[4];
    box.points(corners);
    std::vector<cv::Point> polygon(corners, corners + 4);
    cv::fillConvexPoly(frame, polygon, cv::Scalar(20, 20, 20), cv::LINE_AA);

    const double scale = h / 120.0;
    // The text moves left a quarter of the width per second and starts again at the right edge
    // after w + 200 * scale pixels. At 320 x 240 that is 720 pixels at 80 a second, so 9 seconds a
    // round.
    const int textX = static_cast<int>(w - std::fmod(t * w / 4, w + 200 * scale));
    cv::putText(frame, "Glyphex", cv::Point(textX, static_cast<int>(h * 0.85)),
                cv::FONT_HERSHEY_DUPLEX, 1.2 * scale, cv::Scalar(255, 255, 255),
                std::max(1, static_cast<int>(2 * scale)), cv::LINE_AA);
    cv::putText(frame, std::to_string(index),
                cv::Point(static_cast<int>(8 * scale), static_cast<int>(24 * scale)),
                cv::FONT_HERSHEY_SIMPLEX, 0.8 * scale, cv::Scalar(0, 0, 0),
                std::max(1, static_cast<int>(2 * scale)), cv::LINE_AA);
    return frame;
}

bool writeDemoClip(const std::string& path, cv::Size size, double fps, double seconds) {
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, size);
    if (!writer.isOpened()) return false;
    // Rounded, not cut: 29.97 fps for 4 seconds is 119.88, which gives 120 frames.
    const int frames = static_cast<int>(std::lround(fps * seconds));
    for (int i = 0; i < frames; ++i) writer.write(demoFrame(i, size, fps));
    return true;
}
