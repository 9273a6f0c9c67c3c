/*
 * Makes small video files for tests through libavcodec, libavformat and libswscale. The three clip
 * writers differ only in timestamps, time base and drawing function, and hand these to one
 * encoding routine, which converts each drawn picture, encodes it and muxes the packets. The
 * damage functions load a finished file, overwrite bytes in memory and write it back. Joining
 * encodes separate parts and concatenates their bytes, while remuxing copies packets without
 * decoding and adds a display matrix. Failures come back as false.
 */
#include "tests/support/encoded_clip.h"

#include <cstring>
#include <fstream>

#include "tests/support/clip_fixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace fixture {

namespace {

// Everything one encoding holds, freed on every way out.
struct Encoding {
    AVFormatContext* out = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* convert = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~Encoding() {
        // The free functions accept null, so an encoding given up halfway is released the same
        // way. The output file has to be closed before its context goes, since the context holds
        // the pointer to it.
        av_packet_free(&packet);
        av_frame_free(&frame);
        sws_freeContext(convert);
        avcodec_free_context(&codec);
        if (out) {
            if (out->pb) avio_closep(&out->pb);
            avformat_free_context(out);
        }
    }

    // Sends frame (nullptr: the end) and writes every packet that comes out.
    bool send(const AVFrame* f) {
        if (avcodec_send_frame(codec, f) < 0) return false;
        // One frame in may give no packet or several: with B-frames the encoder holds pictures
        // back until a later one arrives. EAGAIN means it wants more input, EOF that the final
        // flush is drained; both are success.
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return false;
            // The muxer may have replaced the stream's time base when the header was written, so
            // timestamps are converted for each packet: pts 1 at 1/25 becomes 40 where the stream
            // counts in 1/1000.
            av_packet_rescale_ts(packet, codec->time_base, out->streams[0]->time_base);
            packet->stream_index = 0;
            // This call takes over the packet's data and leaves it blank, so the loop can reuse it
            // without an unref.
            if (av_interleaved_write_frame(out, packet) < 0) return false;
        }
    }
};

// Frames 1..pts.size() of draw, frame i at pts[i - 1] in timeBase; headerRate:
// the stream's header gives rate too (the damaged clips' bytes stay those of
// the clips written without it).
bool encodeClip(const std::string& path, const EncodedClip& clip, const std::vector<int64_t>& pts,
                AVRational timeBase, AVRational rate, cv::Mat (*draw)(int, cv::Size),
                bool headerRate) {
    const AVCodec* encoder = avcodec_find_encoder_by_name(clip.encoder);
    const AVPixelFormat format = av_get_pix_fmt(clip.pixelFormat);
    // A missing encoder or unknown format name ends here, before the output file is created.
    if (!encoder || format == AV_PIX_FMT_NONE) return false;
    Encoding e;
    if (avformat_alloc_output_context2(&e.out, nullptr, nullptr, path.c_str()) < 0) return false;
    AVStream* stream = avformat_new_stream(e.out, nullptr);
    e.codec = avcodec_alloc_context3(encoder);
    if (!stream || !e.codec) return false;
    e.codec->width = clip.size.width;
    e.codec->height = clip.size.height;
    e.codec->pix_fmt = format;
    e.codec->time_base = timeBase;
    e.codec->framerate = rate;
    e.codec->gop_size = 12;
    e.codec->max_b_frames = clip.bFrames;
    e.codec->bit_rate = 4000000;
    e.codec->thread_count = 1;
    // Containers with this flag keep the codec's setup data in their own header rather than in the
    // packets. The encoder must know before it is opened.
    if (e.out->oformat->flags & AVFMT_GLOBALHEADER) e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.codec, encoder, nullptr) < 0 ||
        avcodec_parameters_from_context(stream->codecpar, e.codec) < 0)
        return false;
    stream->time_base = e.codec->time_base;
    // A nominalFps of 0 arrives as 0/1 and leaves the field unset.
    if (headerRate && rate.num > 0) stream->avg_frame_rate = rate;
    if (avio_open(&e.out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 ||
        avformat_write_header(e.out, nullptr) < 0)
        return false;

    const int w = clip.size.width, h = clip.size.height;
    // The converter expects what draw returns to be 8-bit, three-channel BGR of exactly the clip's
    // size.
    e.convert = sws_getContext(w, h, AV_PIX_FMT_BGR24, w, h, format, SWS_BICUBIC, nullptr, nullptr,
                               nullptr);
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (!e.convert || !e.frame || !e.packet) return false;
    e.frame->format = format;
    e.frame->width = w;
    e.frame->height = h;
    if (av_frame_get_buffer(e.frame, 0) < 0) return false;
    for (int i = 1; i <= int(pts.size()); ++i) {
        const cv::Mat picture = draw(i, clip.size);
        const uint8_t* const planes[1] = {picture.data};
        const int strides[1] = {static_cast<int>(picture.step)};
        // The encoder may still hold a reference to the last picture's buffer. This gives the
        // frame a fresh one in that case, so drawing the next picture does not alter one waiting
        // to be encoded.
        if (av_frame_make_writable(e.frame) < 0) return false;
        sws_scale(e.convert, planes, strides, 0, h, e.frame->data, e.frame->linesize);
        e.frame->pts = pts[size_t(i - 1)];
        if (!e.send(e.frame)) return false;
    }
    // Delayed packets have to be flushed before the trailer, which finishes the file.
    return e.send(nullptr) && av_write_trailer(e.out) >= 0;
}

}  // namespace

bool writeEncodedClip(const std::string& path, const EncodedClip& clip, int count, int fps) {
    std::vector<int64_t> pts;
    // The time base is 1/fps, so the timestamp is just the frame's index: at 25 fps frame 3 has
    // pts 2, which is 80 ms.
    for (int i = 0; i < count; ++i) pts.push_back(i);
    return encodeClip(path, clip, pts, {1, fps}, {fps, 1}, movingFrame, false);
}

bool writeNumberedEncodedClip(const std::string& path, const EncodedClip& clip, int count,
                              int fps) {
    std::vector<int64_t> pts;
    for (int i = 0; i < count; ++i) pts.push_back(i);
    return encodeClip(path, clip, pts, {1, fps}, {fps, 1}, numberedFrame, false);
}

bool writeTimedClip(const std::string& path, const EncodedClip& clip,
                    const std::vector<int64_t>& timesMs, int nominalFps) {
    // With a time base of 1/1000 the millisecond times serve as timestamps unchanged.
    return encodeClip(path, clip, timesMs, {1, 1000}, {nominalFps, 1}, numberedFrame, true);
}

bool damageMiddle(const std::string& path, size_t stride) {
    std::string bytes = readText(path);
    if (bytes.empty() || stride == 0) return false;
    // In a file of 4000 bytes with stride 100 this hits offsets 1000, 1100 and so on to 2900, 20
    // bytes in all. The first and last quarters, where containers often keep headers and index,
    // stay whole.
    for (size_t i = bytes.size() / 4; i < bytes.size() * 3 / 4; i += stride)
        bytes[i] = static_cast<char>(i * 31);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing here brings out write errors that the destructor would swallow; a failed open shows
    // as false too.
    return bool(out.flush());
}

bool damageBurst(const std::string& path, double at, size_t length, uint32_t seed) {
    std::string bytes = readText(path);
    const size_t from = static_cast<size_t>(double(bytes.size()) * at);
    // For 1000 bytes and at 0.5 the burst starts at offset 500, so a length of 500 just fits and
    // 501 is refused. The file never grows.
    if (bytes.empty() || !(at >= 0 && at < 1) || length > bytes.size() - from) return false;
    uint32_t state = seed;
    for (size_t i = from; i < from + length; ++i) {
        // A fixed generator (Numerical Recipes' LCG), so the damage is the
        // same on every machine.
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after very few
        // steps. Seed 0 gives 60 as its first byte.
        bytes[i] = static_cast<char>(state >> 24);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out.flush());
}

bool writeJoinedClip(const std::string& path, const std::vector<EncodedClip>& parts, int count,
                     int fps) {
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        // Every part is a complete file whose timestamps start again from 0. If one fails, the
        // joined file is not written, but parts already made remain.
        if (!writeEncodedClip(partPath(path, i), parts[i], count, fps)) return false;
        joined += readText(partPath(path, i));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << joined;
    return bool(out.flush());
}

std::string partPath(const std::string& path, size_t part) {
    // "clip.ts" with part 0 becomes "clip-part0.ts". The extension is kept because it selects the
    // part's container, so path must have one.
    const size_t dot = path.rfind('.');
    return path.substr(0, dot) + "-part" + std::to_string(part) + path.substr(dot);
}

DisplayMatrix turningMatrix(double degrees, bool mirrorLeftRight, bool mirrorUpDown) {
    DisplayMatrix matrix{};
    av_display_rotation_set(matrix.data(), degrees);
    // The flip modifies the matrix already there, so it has to follow the rotation, which sets all
    // of it.
    av_display_matrix_flip(matrix.data(), mirrorLeftRight, mirrorUpDown);
    return matrix;
}

bool remuxTurned(const std::string& from, const std::string& to, double degrees) {
    return remuxWithMatrix(from, to, turningMatrix(degrees));
}

bool remuxWithMatrix(const std::string& from, const std::string& to, const DisplayMatrix& matrix) {
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, from.c_str(), nullptr, nullptr) < 0) return false;
    AVFormatContext* out = nullptr;
    // From here on failures only clear ok, so that every path reaches the cleanup at the end. The
    // format is named outright, whatever extension the target has.
    bool ok = avformat_find_stream_info(in, nullptr) >= 0 &&
              avformat_alloc_output_context2(&out, nullptr, "mov", to.c_str()) >= 0;
    for (unsigned i = 0; ok && i < in->nb_streams; ++i) {
        AVStream* stream = avformat_new_stream(out, nullptr);
        ok = stream && avcodec_parameters_copy(stream->codecpar, in->streams[i]->codecpar) >= 0;
        if (!ok) break;
        // Codec tags belong to a container; zero lets the mov muxer choose its own instead of
        // refusing a foreign one.
        stream->codecpar->codec_tag = 0;
        stream->time_base = in->streams[i]->time_base;
        // The matrix must be attached before the header is written, as the muxer takes it from the
        // stream. The stream owns this memory.
        uint8_t* side = av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, sizeof matrix);
        ok = side != nullptr;
        if (ok) std::memcpy(side, matrix.data(), sizeof matrix);
    }
    ok = ok && avio_open(&out->pb, to.c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(out, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    while (ok && av_read_frame(in, packet) >= 0) {
        // Output streams were added in input order, so one index serves both sides.
        av_packet_rescale_ts(packet, in->streams[packet->stream_index]->time_base,
                             out->streams[packet->stream_index]->time_base);
        // The byte position referred to the input file; -1 marks it unknown.
        packet->pos = -1;
        ok = av_interleaved_write_frame(out, packet) >= 0;
    }
    av_packet_free(&packet);
    if (ok) ok = av_write_trailer(out) >= 0;
    if (out) {
        if (out->pb) avio_closep(&out->pb);
        avformat_free_context(out);
    }
    avformat_close_input(&in);
    return ok;
}

}  // namespace fixture
