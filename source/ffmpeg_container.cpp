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
    // A numbered sequence is no file of its own: ffmpeg's picture-sequence
    // reader takes its name (at ffmpeg's 25 pictures a second).
    if (!inputFormat && !firstSequencePicture(path).empty())
        inputFormat = av_find_input_format("image2");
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

namespace {

// Whether the video stream of the file at path shows its frames for delays
// that differ: its packets read to the end on a container of their own (the
// caller's must stay where the capture's would be), nothing decoded.
bool delaysDiffer(const std::string& path) {
    AVFormatContext* container = openContainer(path);
    if (!container) return true;
    const AVStream* video = firstVideoStream(container);
    AVPacket* packet = av_packet_alloc();
    bool differ = !video || !packet;
    int64_t first = 0;
    while (!differ && av_read_frame(container, packet) >= 0) {
        if (packet->stream_index == video->index) {
            if (first == 0) first = packet->duration;
            differ = packet->duration <= 0 || packet->duration != first;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&container);
    return differ;
}

// The entries of stream's index the demuxer marks to be dropped (it flags
// their packets so, and the decoder gives them out to no one).
uint32_t unshownEntries(const AVStream& stream) {
    // The lookup takes its stream writable but only reads it.
    AVStream* indexed = const_cast<AVStream*>(&stream);
    uint32_t unshown = 0;
    const int entries = avformat_index_get_entries_count(indexed);
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* entry = avformat_index_get_entry(indexed, i);
        if (entry != nullptr && (entry->flags & AVINDEX_DISCARD_FRAME) != 0) ++unshown;
    }
    return unshown;
}

}  // namespace

StreamShowing streamShowing(const AVFormatContext& container, const AVStream& stream,
                            const std::string& path) {
    StreamShowing showing;
    showing.turn = displayTurn(reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr)));
    // A duration guessed from the bit rate says nothing of the frames; without
    // a start time the frames' times wrap (as the capture's do) and no end fits
    // them.
    const AVRational base = stream.time_base;
    if (container.duration_estimation_method != AVFMT_DURATION_FROM_BITRATE &&
        stream.duration != AV_NOPTS_VALUE && stream.duration > 0 &&
        stream.start_time != AV_NOPTS_VALUE && base.num > 0 && base.den > 0)
        showing.timing.endMs = double(stream.duration) * base.num * 1000 / base.den;
    // Only these formats time each frame on its own; a clip's frames keep to
    // its rate, whatever their time stamps' rounding.
    showing.timing.countStated = stream.nb_frames > 0;
    showing.timing.unshownFrames = unshownEntries(stream);
    const AVCodecID codec = stream.codecpar->codec_id;
    if (codec == AV_CODEC_ID_GIF || codec == AV_CODEC_ID_APNG)
        showing.timing.unevenDelays = delaysDiffer(path);
    return showing;
}

StreamShowing fileShowing(const std::string& path) {
    AVFormatContext* container = openContainer(path);
    if (!container) return {};
    const AVStream* video = firstVideoStream(container);
    const StreamShowing showing = video ? streamShowing(*container, *video, path) : StreamShowing{};
    avformat_close_input(&container);
    return showing;
}
