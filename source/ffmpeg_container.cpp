#include "source/ffmpeg_container.h"

#include <cstdlib>
#include <mutex>

#include "source/source_path.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// The capture sets FFmpeg's level to errors when it first opens a file (unless
// its debug variables are set); a process that reads only through the direct
// reader must print the same.
void levelLikeCapture() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (std::getenv("OPENCV_FFMPEG_DEBUG") == nullptr &&
            std::getenv("OPENCV_FFMPEG_LOGLEVEL") == nullptr)
            av_log_set_level(AV_LOG_ERROR);
    });
}

}  // namespace

AVFormatContext* openContainer(const std::string& path) {
    const std::string local = localSourcePath(path);
    if (local.empty()) return nullptr;
    levelLikeCapture();
    AVDictionary* options = nullptr;
    if (const char* given = std::getenv("OPENCV_FFMPEG_CAPTURE_OPTIONS")) {
        av_dict_parse_string(&options, given, ";", "|", 0);
    } else {
        av_dict_set(&options, "rtsp_transport", "tcp", 0);
    }
    const AVInputFormat* inputFormat = nullptr;
    if (const AVDictionaryEntry* entry = av_dict_get(options, "input_format", nullptr, 0))
        inputFormat = av_find_input_format(entry->value);
    AVFormatContext* container = avformat_alloc_context();
    const int opened = avformat_open_input(&container, local.c_str(), inputFormat, &options);
    av_dict_free(&options);
    if (opened < 0) return nullptr;  // freed by the failed open
    if (avformat_find_stream_info(container, nullptr) < 0) {
        avformat_close_input(&container);
        return nullptr;
    }
    return container;
}

AVStream* firstVideoStream(AVFormatContext* container) {
    for (unsigned i = 0; i < container->nb_streams; ++i) {
        if (container->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            return container->streams[i];
    }
    return nullptr;
}

DisplayTurn streamTurn(const AVStream& stream) {
    return displayTurn(reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr)));
}

DisplayTurn fileTurn(const std::string& path) {
    AVFormatContext* container = openContainer(path);
    if (!container) return DisplayTurn::None;
    const AVStream* video = firstVideoStream(container);
    const DisplayTurn turn = video ? streamTurn(*video) : DisplayTurn::None;
    avformat_close_input(&container);
    return turn;
}
