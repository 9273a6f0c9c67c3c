/*
 * Picks one of eight ways to show a frame from a display matrix's angle and the signs of its
 * terms, then applies it to single points or whole frames. turnedPoint and turnFrame work out the
 * same turn separately: the reader builds its row and column maps from the first and turns whole
 * frames with the second. A change to one therefore needs the same change in the other.
 */
#include "source/display_turn.h"

#include <cmath>

extern "C" {
#include <libavutil/display.h>
}

DisplayTurn displayTurn(const int32_t* matrix) {
    if (!matrix) return DisplayTurn::None;
    // FFmpeg reads the matrix's angle counter-clockwise; the frame is turned
    // back the other way, by the angle taken to 0..360 as ffmpeg takes it. A
    // matrix that mirrors too shows in the signs of its terms. A degenerate
    // matrix has no angle (NaN) and fails every test below.
    double theta = -std::round(av_display_rotation_get(matrix));
    // -90 gives floor(-0.2475) = -1 and so becomes 270, while 0 stays 0.
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    // With matrix[1] = 65536 and matrix[3] = -65536, the other terms of the turn being 0, theta is
    // 90 and the turn is plain clockwise; a positive matrix[3] means a mirror as well.
    if (std::abs(theta - 90) < 1)
        return matrix[3] > 0 ? DisplayTurn::Transpose : DisplayTurn::Clockwise;
    if (std::abs(theta - 270) < 1)
        return matrix[3] < 0 ? DisplayTurn::AntiTranspose : DisplayTurn::CounterClockwise;
    if (std::abs(theta - 180) < 1) {
        const bool leftRight = matrix[0] < 0, upDown = matrix[4] < 0;
        if (leftRight && upDown) return DisplayTurn::HalfTurn;
        if (leftRight) return DisplayTurn::MirrorLeftRight;
        return upDown ? DisplayTurn::MirrorUpDown : DisplayTurn::None;
    }
    // Mirroring top to bottom leaves the angle at 0, so only the sign of matrix[4] shows it.
    if (std::abs(theta) < 1 && matrix[4] < 0) return DisplayTurn::MirrorUpDown;
    return DisplayTurn::None;
}

bool swapsSides(DisplayTurn turn) {
    return turn == DisplayTurn::Clockwise || turn == DisplayTurn::CounterClockwise ||
           turn == DisplayTurn::Transpose || turn == DisplayTurn::AntiTranspose;
}

cv::Point turnedPoint(cv::Point at, cv::Size size, DisplayTurn turn) {
    const int x = at.x, y = at.y, right = size.width - 1, bottom = size.height - 1;
    switch (turn) {
        case DisplayTurn::None:
            return {x, y};
        case DisplayTurn::Clockwise:
            // In a frame 4 wide and 3 high, bottom is 2, so (0, 0) goes to (2, 0), the top right
            // corner of the turned frame.
            return {bottom - y, x};
        case DisplayTurn::CounterClockwise:
            return {y, right - x};
        case DisplayTurn::HalfTurn:
            return {right - x, bottom - y};
        case DisplayTurn::MirrorLeftRight:
            return {right - x, y};
        case DisplayTurn::MirrorUpDown:
            return {x, bottom - y};
        case DisplayTurn::Transpose:
            return {y, x};
        case DisplayTurn::AntiTranspose:
            return {bottom - y, right - x};
    }
    return at;
}

void turnFrame(const cv::Mat& from, cv::Mat& to, DisplayTurn turn) {
    switch (turn) {
        case DisplayTurn::None:
            // Copies the pixels, because the reader passes a header over a conversion buffer that
            // it fills again for later frames.
            from.copyTo(to);
            return;
        case DisplayTurn::Clockwise:
            cv::rotate(from, to, cv::ROTATE_90_CLOCKWISE);
            return;
        case DisplayTurn::CounterClockwise:
            cv::rotate(from, to, cv::ROTATE_90_COUNTERCLOCKWISE);
            return;
        case DisplayTurn::HalfTurn:
            cv::rotate(from, to, cv::ROTATE_180);
            return;
        case DisplayTurn::MirrorLeftRight:
            cv::flip(from, to, 1);
            return;
        case DisplayTurn::MirrorUpDown:
            cv::flip(from, to, 0);
            return;
        case DisplayTurn::Transpose:
            cv::transpose(from, to);
            return;
        case DisplayTurn::AntiTranspose:
            cv::transpose(from, to);
            // The transpose put (x, y) at (y, x); flipping both axes takes it to (bottom - y,
            // right - x), as in turnedPoint.
            cv::flip(to, to, -1);
            return;
    }
}
