#pragma once
// FFmpeg's one log callback, shared by two users: the program, which chooses
// how lines are printed, and the direct reader, which learns from a decoder's
// errors, and from its concealment's note that it covered damage, that its
// frame threads met damage. A decoder reports damage as it decodes the
// damaged frame, in whichever thread decodes it, before the frame or any
// frame that reads its concealed part is handed out; its frames carry no such
// mark in time.
#include <atomic>
#include <cstdarg>

struct AVCodecContext;

using FfmpegLogPrinter = void (*)(void* context, int level, const char* format, va_list args);

// Where every line goes; nullptr: FFmpeg's own printer, at FFmpeg's level.
void setFfmpegLogPrinter(FfmpegLogPrinter printer);

// An error, or a concealment, logged by decoder (or any of its frame
// threads) from now on sets *damaged. The decoder's opaque pointer is the
// watch's own; it must be unwatched before it is freed. Installs the shared
// callback again, as OpenCV's capture may have set one of its own in between.
void watchDecoder(AVCodecContext* decoder, std::atomic<bool>* damaged);
void unwatchDecoder(AVCodecContext* decoder);
