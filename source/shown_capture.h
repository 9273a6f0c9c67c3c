#pragma once
// OpenCV's capture shown as the direct reader shows the stream. The capture
// hands over its frames as coded (its own turning by the display matrix is
// off: OpenCV 4.6 turns a quarter turn the wrong way round); here they are
// turned as ffmpeg turns them, with the same function as the direct reader's,
// and the sides it reports with them. The capture cannot tell how long its
// frames are shown (when a GIF's last frame ends); that is given as the
// direct reader gives it.
//
// OpenCV 4.6 gives no hold on its decoder's threads, and its frame threads
// conceal damage differently from run to run. So the direct reader, whose
// decoding does not depend on its threads, reads the same frames beside it:
// while the two agree (an undamaged clip throughout) the capture's frames go
// out; from the first that differs, the direct reader's. A damaged clip so
// gives the same bytes with either decoder, on every run, for one more
// decoding of each frame.
#include <memory>
#include <string>

#include "source/display_turn.h"
#include "source/frame_reader.h"

// capture, opened over path, so shown; nullptr for none. Reads path's
// container once more, for what the capture does not report.
std::unique_ptr<SourceReader> shownCapture(std::unique_ptr<SourceReader> capture,
                                           const std::string& path);
