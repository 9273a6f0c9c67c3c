#pragma once
// A source's container opened with FFmpeg's demuxer as OpenCV's capture opens
// it.
#include <string>

struct AVFormatContext;
struct AVStream;

// path opened as the capture opens it: files and block devices only, its
// demuxer options (OPENCV_FFMPEG_CAPTURE_OPTIONS), FFmpeg's messages at its
// level, the streams' information found. nullptr when it does not open;
// closed with avformat_close_input.
AVFormatContext* openContainer(const std::string& path);

// The first video stream, the one the capture reads; nullptr for none.
AVStream* firstVideoStream(AVFormatContext* container);
