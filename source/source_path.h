#pragma once
// The path FFmpeg is handed for a source, whoever reads it: the direct reader
// in the core and OpenCV's capture in the capture module.
#include <string>
#include <vector>

// The path to hand FFmpeg for the source at path: the absolute path of an
// existing file or block device, so that it reads that file and nothing else
// (a name such as "concat:a.avi", "pipe:0" or "http://..." would otherwise
// name another input); empty for anything else. FFmpeg would wait without end
// for a writer on a named pipe, and a run reads its source again after the
// probe.
//
// A numbered picture sequence as ffmpeg names one ("frame_%03d.png": one
// %d, %0Nd or %Nd) is a source too when its first picture is there: its
// absolute pattern is returned.
std::string localSourcePath(const std::string& path);

// The first picture of the sequence path names, as ffmpeg looks for it (the
// numbers 0 to 4); empty when path names no sequence, is a file itself, or
// none of them is a file.
std::string firstSequencePicture(const std::string& path);

// Every picture of the sequence path names that ffmpeg may read, in order:
// from the first to the last it finds (which may lie past a gap). Empty when
// path names no sequence.
std::vector<std::string> sequencePictures(const std::string& path);
