#include "source/ffmpeg_log.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace {

std::atomic<FfmpegLogPrinter> printer{nullptr};

// The damage flags watched; a frame thread's context carries its decoder's
// opaque pointer, which is the flag.
std::mutex watchedMutex;
std::vector<std::atomic<bool>*> watched;

// FFmpeg's error concealment (libavcodec/error_resilience.c, shared by the
// H.264, MPEG-1/2/4 and H.263 decoders) says it covered damage only at
// information level, and often nothing else is logged: a slice whose bits
// end early (random bytes read as a valid end) is no error to the parser.
bool concealmentNote(int level, const char* format) {
    return level <= AV_LOG_INFO && format && std::strncmp(format, "concealing ", 11) == 0;
}

void noteDamage(void* context, int level, const char* format) {
    if ((level > AV_LOG_ERROR && !concealmentNote(level, format)) || !context) return;
    if (*static_cast<const AVClass* const*>(context) != avcodec_get_class()) return;
    void* opaque = static_cast<const AVCodecContext*>(context)->opaque;
    if (!opaque) return;
    const std::lock_guard lock(watchedMutex);
    const auto found = std::find(watched.begin(), watched.end(), opaque);
    if (found != watched.end()) (*found)->store(true);
}

void sharedCallback(void* context, int level, const char* format, va_list args) {
    noteDamage(context, level, format);
    if (const FfmpegLogPrinter print = printer.load()) {
        print(context, level, format, args);
    } else {
        av_log_default_callback(context, level, format, args);
    }
}

}  // namespace

void setFfmpegLogPrinter(FfmpegLogPrinter print) {
    printer.store(print);
    av_log_set_callback(sharedCallback);
}

void watchDecoder(AVCodecContext* decoder, std::atomic<bool>* damaged) {
    {
        const std::lock_guard lock(watchedMutex);
        watched.push_back(damaged);
    }
    decoder->opaque = damaged;
    av_log_set_callback(sharedCallback);
}

void unwatchDecoder(AVCodecContext* decoder) {
    const std::lock_guard lock(watchedMutex);
    const auto found = std::find(watched.begin(), watched.end(), decoder->opaque);
    // A decoder that was never watched has no entry here, and the call changes nothing in the
    // list.
    if (found != watched.end()) watched.erase(found);
    decoder->opaque = nullptr;
}
