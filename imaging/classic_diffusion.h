#pragma once
// Three classic error diffusions. All scan serpentine: rows top
// to bottom, the first row left to right, each next row the other way. A cell's
// value v is its gray value plus the error it has received; it is light when
// v >= trunc(T) (T from 1 to 256; values beyond -1024..1024 count as those
// ends), and its error is v - 255 when light, else v. Errors are integers
// shared with truncation toward zero; error that would leave the frame is
// dropped. The counter and g are ignored: the weights are the kernels' own.
//
//   Floyd-Steinberg    . * 7      ahead trunc(7e/16), behind-below trunc(3e/16),
//                      3 5 1      below trunc(5e/16), ahead-below takes the rest,
//                                 so the four shares add up to e exactly.
//   Atkinson           . * 1 1    each of six cells trunc(e/8): 3/4 of the error
//                      1 1 1      travels and the rest is dropped, by design: the
//                      . 1 .      darkest grays come out black, the lightest white.
//   Sierra Lite        . * 2      ahead trunc(e/2), behind-below trunc(e/4),
//                      1 1        below takes the rest.
//
// "Ahead" is the scan direction of the row, so the pictures mirror on rows
// scanned right to left.
#include <cstdint>
#include <opencv2/core.hpp>

enum class ClassicKernel { FloydSteinberg, Atkinson, SierraLite };

// gray and output: 8-bit one channel, the same size (the caller sees to it).
void diffuseClassicGray(const cv::Mat& gray, cv::Mat& output, ClassicKernel kernel, double T);

// The same with hysteresis against flicker on still scenes: a cell whose value
// v lies in trunc(T) - band .. trunc(T) + band - 1 keeps its colour in previous
// (the last frame's output, the same size; 0 dark, anything else light), and
// its error follows the colour kept. Put another way, a cell light in previous
// is light when v >= trunc(T) - band, a dark one when v >= trunc(T) + band.
// band <= 0 is the plain diffusion; band is held to at most 1024.
void diffuseClassicGrayHeld(const cv::Mat& gray, const cv::Mat& previous, cv::Mat& output,
                            ClassicKernel kernel, double T, int band);
