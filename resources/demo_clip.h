#pragma once
// A clip of moving shapes and text, drawn in code: the README's demo and the
// benchmarks' source. Deterministic for given arguments.
#include <opencv2/core.hpp>
#include <string>

// Frame i (from 0) of the demo clip at the given size and rate.
cv::Mat demoFrame(int index, cv::Size size, double fps);

// Writes seconds x fps frames as an MJPG AVI; false when the writer cannot open.
bool writeDemoClip(const std::string& path, cv::Size size, double fps, double seconds);
