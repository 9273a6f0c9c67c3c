#pragma once
// A source's container opened with FFmpeg's demuxer as OpenCV's capture opens
// it, and what its video stream says about showing its frames. The direct
// reader reads through it; the capture, which reports none of it rightly,
// learns it here.
#include <string>

#include "source/display_turn.h"
#include "source/frame_reader.h"

struct AVFormatContext;
struct AVStream;

// path opened as the capture opens it: files and block devices only, its
// demuxer options (OPENCV_FFMPEG_CAPTURE_OPTIONS), FFmpeg's messages at its
// level, the streams' information found. nullptr when it does not open;
// closed with avformat_close_input.
AVFormatContext* openContainer(const std::string& path);

// The first video stream, the one the capture reads; nullptr for none.
AVStream* firstVideoStream(AVFormatContext* container);

// How a stream's frames are shown, beyond their pixels.
struct StreamShowing {
    DisplayTurn turn = DisplayTurn::None;  // as its display matrix asks
    SourceTiming timing;                   // on the clock of its frames' times (from its start)
};

// For stream, of container, opened over path (which is read once more, to
// the end, for a GIF's delays).
StreamShowing streamShowing(const AVFormatContext& container, const AVStream& stream,
                            const std::string& path);

// The same for the file at path; nothing known when it does not open or has
// no video.
StreamShowing fileShowing(const std::string& path);
