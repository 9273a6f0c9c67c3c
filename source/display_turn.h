#pragma once
// How a clip's frames are turned to be shown upright, as its display matrix
// says. Phones store what they film as the sensor saw it and mark the stream
// with the turn; FFmpeg's players, ffmpeg's autorotation and our probe's size
// follow the mark, so both decoders turn every frame the way ffmpeg does.
#include <cstdint>

#include <opencv2/core.hpp>

enum class DisplayTurn {
    None,
    Clockwise,         // a quarter turn clockwise (ffmpeg's transpose=clock)
    CounterClockwise,  // (transpose=cclock)
    HalfTurn,          // (hflip and vflip)
    MirrorLeftRight,   // (hflip)
    MirrorUpDown,      // (vflip)
    Transpose,         // rows become columns (transpose=cclock_flip)
    AntiTranspose,     // the same about the other diagonal (transpose=clock_flip)
};

// The turn ffmpeg's autorotation makes for a stream's display matrix (nine
// 16.16 and 2.30 fixed-point numbers); None for no matrix, one that does not
// turn, or one that turns by no multiple of 90 degrees, which ffmpeg turns by
// interpolation and this leaves as it is.
DisplayTurn displayTurn(const int32_t* matrix);

// Whether the turned frame is as wide as the frame was high.
bool swapsSides(DisplayTurn turn);

// Where turnFrame puts the pixel at (x, y) of a frame of size size.
cv::Point turnedPoint(cv::Point at, cv::Size size, DisplayTurn turn);

// from turned into to (which must not share from's pixels). Only moves pixels,
// so the bytes are those of ffmpeg's filters.
void turnFrame(const cv::Mat& from, cv::Mat& to, DisplayTurn turn);
