#pragma once
// The one entry of the capture module (glyphex-capture.so), which holds every
// use of OpenCV's cv::VideoCapture so that nothing else loads OpenCV's video
// module and the GStreamer and other libraries it pulls in (a fifth of a
// second and some 36 MB at every start). source/capture_loader.cpp loads it;
// source/capture/capture_module.cpp defines it.
//
// The reader crosses the boundary as a C++ object: the module is built with
// the program, by the same compiler against the same OpenCV. The entry's name
// carries the interface's version; a change to SourceReader's virtual
// functions bumps it, so that a stale module is refused rather than called.
#include "source/frame_reader.h"

extern "C" {
// Opens path as OpenCV's capture through its FFmpeg back end, files and block
// devices only; nullptr when it does not open. Never throws. The caller owns
// the reader.
typedef SourceReader* (*CaptureOpenFunction)(const char* path);
}

inline constexpr char kCaptureEntryName[] = "glyphex_capture_open_v1";
