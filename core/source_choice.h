#pragma once
// What choosing the source and output files and clicking "修改" do to the
// settings. The file dialogs and message boxes are the window's; it shows the
// messages below when a function here says so.
#include <string>

#include <opencv2/core.hpp>

#include "core/window_settings.h"

// The output path made from a source: the whole path with ".bin" appended,
// the source's own extension kept.
std::string derivedOutputPath(const std::string& sourcePath);

// The type of an output file: the extension of its file name without the dot,
// as typed ("out.C" gives "C"); empty when the name has none.
std::string outputTypeOf(const std::string& path);

// A source was chosen. False when it does not open or yields no first frame:
// nothing has changed, and the window says so without writing
// its controls. Otherwise the settings hold the probe and the source path, an
// output path derived from it when none was set yet (type "bin"), and the
// source "预览" and "开始" enabled; firstImage, when given, gets the first frame
// for the panes.
bool chooseSourcePath(WindowSettings& s, const std::string& path, cv::Mat* firstImage = nullptr);

// An output file was confirmed in the chooser: its path and type, and the
// output "预览" enabled. A cancelled chooser changes nothing.
void chooseOutputPath(WindowSettings& s, const std::string& path);

// "修改" was clicked, before the window reads its controls. False when the
// source does not open (or none is set): "修改" is cleared, and the window
// writes its controls and says a source must be opened first.
bool modifyAllowed(WindowSettings& s);

// "修改" was clicked and allowed, after the window read the box's new state.
// The rate, time and crop edits follow the box. Clearing it throws the user's
// source rate, time range and crop away and restores the probed ones: returns
// true then, with the first frame in firstImage for the panes.
bool applyModify(WindowSettings& s, cv::Mat* firstImage = nullptr);
