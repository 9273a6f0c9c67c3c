#pragma once
// The entries of the capture module (glyphex-capture.so), which holds every
// use of OpenCV's file modules: cv::VideoCapture (videoio, and the GStreamer
// and other libraries it pulls in) and the picture files (imgcodecs, which on
// Debian pulls in GDAL and some 80 more). Loaded at every start, the two cost
// a fifth of a second and some 36 MB before anything is read, where most runs
// need neither. source/capture_loader.cpp loads it;
// source/capture/capture_module.cpp defines it.
//
// The reader crosses the boundary as a C++ object: the module is built with
// the program, by the same compiler against the same OpenCV. The entry's name
// carries the interface's version; a change to SourceReader's virtual
// functions, or to what the reader delivers, bumps it, so that a stale module
// is refused rather than called. Version 3 hands frames over as coded, not
// turned by OpenCV, and readers tell their frames' timing.
#include "source/frame_reader.h"

extern "C" {
// Opens path as OpenCV's capture through its FFmpeg back end, files and block
// devices only, frames as coded (openSourceCapture); nullptr when it does not
// open. Never throws. The caller owns the reader.
typedef SourceReader* (*CaptureOpenFunction)(const char* path);

// OpenCV's picture files: whether a reader takes the file by its signature
// (cv::haveImageReader), the picture read with imread's flags, and a picture
// written in the format its name's extension says (cv::imwrite). False (and
// into empty) on any failure; never throw.
struct PictureFunctions {
    bool (*readable)(const char* path);
    bool (*read)(const char* path, int flags, cv::Mat* into);
    bool (*write)(const char* path, const cv::Mat* picture);
};
typedef const PictureFunctions* (*PictureEntryFunction)();
}

inline constexpr char kCaptureEntryName[] = "glyphex_capture_open_v3";
inline constexpr char kPictureEntryName[] = "glyphex_pictures_v1";
