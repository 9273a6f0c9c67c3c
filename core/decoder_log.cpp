#include "core/decoder_log.h"

#include <cstdarg>
#include <cstdio>

// FFmpeg's log level is set here directly: OpenCV offers no switch for it.
extern "C" {
#include <libavutil/log.h>
}

#include "source/ffmpeg_log.h"

namespace {

void dropLog(void*, int, const char*, va_list) {}

// OpenCV sets the level to errors when it first opens a file, after we could
// set it; the callback decides on its own, so it outlasts that.
void printLogLine(void* context, int level, const char* format, va_list args) {
    thread_local int printPrefix = 1;
    char line[1024];
    av_log_format_line2(context, level, format, args, line, sizeof line, &printPrefix);
    std::fputs(line, stderr);
}

void verboseLog(void* context, int level, const char* format, va_list args) {
    if (level <= AV_LOG_INFO) printLogLine(context, level, format, args);
}

// A decoder's complaints about a damaged stream (concealed slices, missing
// references) come by the dozen on ordinary phone and camera clips and say
// nothing a user can act on; the run's own message says when a source fails.
// They show with -v; errors of the container and the files still show.
void errorsLog(void* context, int level, const char* format, va_list args) {
    if (level > AV_LOG_ERROR) return;
    const AVClass* cls = context ? *static_cast<const AVClass* const*>(context) : nullptr;
    const AVClassCategory category = !cls                ? AV_CLASS_CATEGORY_NA
                                     : cls->get_category ? cls->get_category(context)
                                                         : cls->category;
    if (category != AV_CLASS_CATEGORY_DECODER) printLogLine(context, level, format, args);
}

}  // namespace

void setDecoderLog(DecoderLog log) {
    switch (log) {
        case DecoderLog::Quiet:
            av_log_set_level(AV_LOG_QUIET);
            setFfmpegLogPrinter(dropLog);
            break;
        case DecoderLog::Verbose:
            av_log_set_level(AV_LOG_INFO);
            setFfmpegLogPrinter(verboseLog);
            break;
        case DecoderLog::Errors:
            setFfmpegLogPrinter(errorsLog);
            break;
    }
}
