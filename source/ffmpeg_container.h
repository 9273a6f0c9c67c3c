#pragma once
// A source's container opened with FFmpeg's demuxer as OpenCV's capture opens
// it, and what its video stream says about showing its frames. The direct
// reader reads through it; the capture, which reports none of it rightly,
// learns it here.
#include <string>

#include "source/display_turn.h"

struct AVFormatContext;
struct AVStream;

// path opened as the capture opens it: files and block devices only, its
// demuxer options (OPENCV_FFMPEG_CAPTURE_OPTIONS), FFmpeg's messages at its
// level, the streams' information found. nullptr when it does not open;
// closed with avformat_close_input.
AVFormatContext* openContainer(const std::string& path);

// The first video stream, the one the capture reads; nullptr for none.
AVStream* firstVideoStream(AVFormatContext* container);

// The turn the stream's display matrix asks for.
DisplayTurn streamTurn(const AVStream& stream);

// The same for the file at path: None when it does not open, or has no video.
DisplayTurn fileTurn(const std::string& path);
