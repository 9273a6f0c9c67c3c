#pragma once
// OpenCV's capture shown as the direct reader shows the stream. The capture
// hands over its frames as coded (its own turning by the display matrix is
// off: OpenCV 4.6 turns a quarter turn the wrong way round); here they are
// turned as ffmpeg turns them, with the same function as the direct reader's,
// and the sides it reports with them. The capture cannot tell how long its
// frames are shown (when a GIF's last frame ends); that is given as the
// direct reader gives it.
#include <memory>
#include <string>

#include "source/display_turn.h"
#include "source/frame_reader.h"

// capture, opened over path, so shown; nullptr for none. Reads path's
// container once more, for what the capture does not report.
std::unique_ptr<SourceReader> shownCapture(std::unique_ptr<SourceReader> capture,
                                           const std::string& path);
