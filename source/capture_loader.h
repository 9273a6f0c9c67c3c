#pragma once
// OpenCV's video capture and picture files, loaded from the capture module the
// first time they are needed: a run with the capture as its decoder; the
// probe, the Start check and a run over a source the direct reader refuses;
// a still picture's alpha; the pictures glyphex-cli view writes.
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "source/frame_reader.h"

struct CaptureModule {
    enum class Problem { None, Missing, Unloadable, NoEntry };

    bool loaded = false;
    std::string path;                    // the file loaded
    std::vector<std::string> lookedFor;  // every file tried, in order
    // Why the last file tried did not load: not there (or no file), refused
    // by the dynamic loader (detail: its message), or without the entry
    // (detail: the entry's name).
    Problem problem = Problem::None;
    std::string detail;
};

// Loads the module on the first call (from any thread, once) and says how it
// went.
const CaptureModule& captureModule();

// The module's state once something has asked for it; nullptr before, so a
// front end can tell a source that did not open from a module that is not
// there without loading it.
const CaptureModule* captureModuleIfLookedUp();

// path opened by OpenCV's capture, its frames shown as the stream says
// (source/shown_capture.h); nullptr when the module does not load or the
// source does not open.
std::unique_ptr<SourceReader> openCapture(const std::string& path);

// cv::haveImageReader(path): a picture reader takes the file by its
// signature. False when the module does not load.
bool pictureReadable(const std::string& path);

// cv::imread(path, flags) (cv::ImreadModes); empty when it fails or the
// module does not load.
cv::Mat readPicture(const std::string& path, int flags);

// cv::imwrite(path, picture), in the format path's extension names; false
// when it fails or the module does not load.
bool writePicture(const std::string& path, const cv::Mat& picture);
