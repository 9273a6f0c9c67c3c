#pragma once
// Opening a source file with OpenCV's video capture, the same way for the
// probe, the Start check and a run, so that what opens for one opens for all.
#include <string>

#include <opencv2/videoio.hpp>

// Opens path (UTF-8; non-ASCII names work) through the FFmpeg backend, which
// reads the videos and the still pictures (JPEG, PNG, BMP, GIF) alike. False
// when it does not open, or is not a file (a named pipe would block); never
// throws.
bool openSourceCapture(const std::string& path, cv::VideoCapture& capture);

// The path to hand FFmpeg for the source at path: the absolute path of an
// existing file or block device, so that it reads that file and nothing else
// (a name such as "concat:a.avi", "pipe:0" or "http://..." would otherwise
// name another input); empty for anything else. FFmpeg would wait without end
// for a writer on a named pipe, and a run reads its source again after the
// probe.
std::string localSourcePath(const std::string& path);

// Whether the source at path opens; the capture is released again at once.
bool sourceOpens(const std::string& path);
