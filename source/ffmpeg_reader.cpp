#include "source/ffmpeg_reader.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <opencv2/core.hpp>

#include "source/ffmpeg_container.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// The capture's own constants: a rate or duration below this is none, and a
// read gives up after this many packets of other streams or decoder errors.
constexpr double kEpsZero = 0.000025;
constexpr int kMaxReadAttempts = 1 << 9;

double r2d(AVRational r) { return r.num == 0 || r.den == 0 ? 0. : double(r.num) / double(r.den); }

// Time stamps are subtracted as the capture subtracts them, which wraps for
// a missing start time; done on unsigned numbers, where wrapping is defined.
int64_t wrappingDifference(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

int64_t wrappingSum(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// A double to int64_t as a cast would give it, without the undefined cases.
int64_t toInt64(double v) {
    if (!(v >= -9.2e18 && v <= 9.2e18)) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

enum class Rows { Whole, Unchecked, Checked };

}  // namespace

struct FfmpegReader::State {
    AVFormatContext* ic = nullptr;
    AVCodecContext* context = nullptr;
    AVStream* stream = nullptr;
    int videoStream = -1;
    AVFrame* picture = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* convert = nullptr;
    AVFrame* rgb = nullptr;
    AVFrame* scratch = nullptr;  // rows-only conversion during its check
    int frameWidth = 0, frameHeight = 0;
    bool haveBuffer = false;
    int64_t frameNumber = 0;
    int64_t firstFrameNumber = -1;
    int64_t picturePts = AV_NOPTS_VALUE;
    // Where decoding last started afresh (the demuxer at resetStamp, or at the
    // stream's start), and the frames decoded since: what a replay repeats.
    bool replayable = true;
    int64_t resetStamp = AV_NOPTS_VALUE;
    int64_t decodedSinceReset = 0;
    bool decoderFailed = false;  // an error from the last decodeNext
    DisplayTurn turn = DisplayTurn::None;
    SourceTiming timing;

    Rows rows = Rows::Whole;
    std::vector<bool> wanted;
    std::vector<std::pair<int, int>> pairRuns;  // [first, end) row pairs to convert

    ~State() {
        sws_freeContext(convert);
        av_frame_free(&rgb);
        av_frame_free(&scratch);
        av_frame_free(&picture);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        if (ic) avformat_close_input(&ic);
    }

    double fps() const {
        double f = r2d(stream->avg_frame_rate);
        if (f < kEpsZero) f = 1.0 / r2d(stream->time_base);
        return f;
    }

    double durationSeconds() const {
        double sec = double(ic->duration) / double(AV_TIME_BASE);
        if (sec < kEpsZero) sec = double(stream->duration) * r2d(stream->time_base);
        return sec;
    }

    int64_t totalFrames() const {
        int64_t n = stream->nb_frames;
        if (n == 0) n = toInt64(std::floor(durationSeconds() * fps() + 0.5));
        return n;
    }

    double ptsSeconds(int64_t pts) const {
        return double(wrappingDifference(pts, stream->start_time)) * r2d(stream->time_base);
    }

    int64_t ptsFrameNumber(int64_t pts) const { return toInt64(fps() * ptsSeconds(pts) + 0.5); }

    double fourcc() const;

    bool openDecoder(int threads);
    bool decodeNext();
    bool damaged() const;
    bool replayAlone();
    bool grab();
    void seekFrame(int64_t target);
    bool retrieve(cv::Mat& frame);
    bool prepareBuffer();
    void convertWhole(AVFrame* into);
    void convertRows(AVFrame* into);
    bool rowsApply() const;
    void deliver(const AVFrame* from, cv::Mat& frame, bool onlyWanted) const;
};

// A decoder for the stream on threads threads (0: one per processor), sized
// as the container says, in place of the one before; that one stays when the
// new one does not open.
bool FfmpegReader::State::openDecoder(int threads) {
    const AVCodecParameters* par = stream->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return false;
    AVCodecContext* opened = avcodec_alloc_context3(codec);
    if (threads == 0) {
        const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
        threads = int(cpus > 0 ? cpus : 1);
    }
    if (opened) opened->thread_count = threads;
    if (!opened || avcodec_parameters_to_context(opened, par) < 0 ||
        avcodec_open2(opened, codec, nullptr) < 0) {
        avcodec_free_context(&opened);
        return false;
    }
    // Some decoders change the size at opening; the container's stands.
    if (par->width && opened->width != par->width) opened->width = par->width;
    if (par->height && opened->height != par->height) opened->height = par->height;
    avcodec_free_context(&context);
    context = opened;
    return true;
}

// Frame threads conceal damage with whatever the other threads have decoded
// by then, so a damaged frame differs from run to run; one thread conceals it
// the same way every time. Undamaged frames are the same bytes either way.
bool FfmpegReader::State::damaged() const {
    if (!(context->active_thread_type & FF_THREAD_FRAME)) return false;
    return decoderFailed || picture->decode_error_flags != 0 ||
           (picture->flags & AV_FRAME_FLAG_CORRUPT) != 0;
}

// Decodes again from where decoding last started, on one thread, passing over
// the frames already decoded from there: they came before the damage (frame
// threads deliver in order, each once decoded), so they are the frames one
// thread gives too. The next one decoded is the frame in place of the one
// the damage was found in.
bool FfmpegReader::State::replayAlone() {
    av_packet_unref(packet);
    av_frame_unref(picture);
    if (!openDecoder(1)) return false;
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t stamp = resetStamp != AV_NOPTS_VALUE ? resetStamp : start;
    if (av_seek_frame(ic, videoStream, stamp, AVSEEK_FLAG_BACKWARD) < 0) return false;
    for (int64_t i = 0; i < decodedSinceReset; ++i) {
        if (!decodeNext()) return false;
    }
    return decodeNext();
}

bool FfmpegReader::State::grab() {
    if (stream->nb_frames > 0 && frameNumber > stream->nb_frames) return false;
    bool valid = decodeNext();
    if (damaged()) {
        // Once only: from here on the decoder has one thread. A replay that
        // cannot reach the damage again ends the source there.
        const bool canReplay = replayable;
        replayable = false;
        if (canReplay) valid = replayAlone();
    }
    if (valid) {
        ++frameNumber;
        ++decodedSinceReset;
        if (firstFrameNumber < 0) firstFrameNumber = ptsFrameNumber(picturePts);
    }
    return valid;
}

bool FfmpegReader::State::decodeNext() {
    decoderFailed = false;
    picturePts = AV_NOPTS_VALUE;
    // A packet decoded before may hold more frames.
    bool valid = avcodec_receive_frame(context, picture) >= 0;
    int errors = 0;
    while (!valid) {
        av_packet_unref(packet);
        int ret = av_read_frame(ic, packet);
        if (ret == AVERROR(EAGAIN)) continue;
        if (ret == AVERROR_EOF) {
            // The end of the file: an empty packet flushes the decoder's frames.
            packet->data = nullptr;
            packet->size = 0;
            packet->stream_index = videoStream;
        }
        if (packet->stream_index != videoStream) {
            av_packet_unref(packet);
            if (++errors > kMaxReadAttempts) break;
            continue;
        }
        ret = avcodec_send_packet(context, packet);
        if (ret < 0) {
            decoderFailed = ret != AVERROR_EOF;
            break;
        }
        ret = avcodec_receive_frame(context, picture);
        if (ret >= 0) {
            // Timed only here: a frame left over from an earlier packet (the
            // receive above) has no time, as for the capture (its POS_MSEC is 0).
            picturePts = picture->pts != AV_NOPTS_VALUE && picture->pts != 0 ? picture->pts
                                                                             : picture->pkt_dts;
            valid = true;
        } else if (ret == AVERROR(EAGAIN)) {
            continue;
        } else {
            if (ret != AVERROR_EOF) decoderFailed = true;
            if (++errors > kMaxReadAttempts) break;
        }
    }
    return valid;
}

// The BGR buffer over the coded size, made again when the frame's size changes.
bool FfmpegReader::State::prepareBuffer() {
    if (convert && haveBuffer && frameWidth == context->width && frameHeight == context->height)
        return true;
    const int width = context->coded_width, height = context->coded_height;
    convert =
        sws_getCachedContext(convert, width, height, AVPixelFormat(picture->format), width, height,
                             AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!convert) return false;
    av_frame_unref(rgb);
    rgb->format = AV_PIX_FMT_BGR24;
    rgb->width = width;
    rgb->height = height;
    if (av_frame_get_buffer(rgb, 32) != 0) return false;
    // Rows chosen for one size mean nothing for another.
    if (haveBuffer && rows != Rows::Whole) rows = Rows::Whole;
    haveBuffer = true;
    frameWidth = context->width;
    frameHeight = context->height;
    return true;
}

double FfmpegReader::State::fourcc() const {
    // The container's tag; else the first four letters of the codec's name
    // ("mjpe" for mjpeg), none for a shorter name ("png").
    const AVCodecParameters* par = stream->codecpar;
    if (par->codec_tag != 0 || par->codec_id == AV_CODEC_ID_NONE) return par->codec_tag;
    const char* name = avcodec_get_name(par->codec_id);
    if (!name || std::strlen(name) < 4 || std::strcmp(name, "unknown_codec") == 0) return 0;
    uint32_t code = 0;
    for (int i = 0; i < 4; ++i) code |= uint32_t(uint8_t(name[i])) << (8 * i);
    return code;
}

void FfmpegReader::State::convertWhole(AVFrame* into) {
    sws_scale(convert, picture->data, picture->linesize, 0, context->coded_height, into->data,
              into->linesize);
}

void FfmpegReader::State::convertRows(AVFrame* into) {
    // swscale takes a slice's own planes (4:2:0 here: one chroma row a pair)
    // and writes its rows where they lie in the whole picture.
    for (const auto& [first, end] : pairRuns) {
        const uint8_t* const slice[4] = {
            picture->data[0] + ptrdiff_t(2 * first) * picture->linesize[0],
            picture->data[1] + ptrdiff_t(first) * picture->linesize[1],
            picture->data[2] + ptrdiff_t(first) * picture->linesize[2], nullptr};
        sws_scale(convert, slice, picture->linesize, 2 * first, 2 * (end - first), into->data,
                  into->linesize);
    }
}

bool FfmpegReader::State::rowsApply() const {
    if (rows == Rows::Whole) return false;
    const auto format = AVPixelFormat(picture->format);
    return (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) &&
           context->coded_height % 2 == 0 && rgb->height == context->coded_height &&
           int(wanted.size()) == frameHeight && frameHeight <= context->coded_height &&
           turn == DisplayTurn::None;
}

void FfmpegReader::State::deliver(const AVFrame* from, cv::Mat& frame, bool onlyWanted) const {
    const cv::Mat whole(frameHeight, frameWidth, CV_8UC3, from->data[0], from->linesize[0]);
    if (turn != DisplayTurn::None) {
        turnFrame(whole, frame, turn);
        return;
    }
    if (!onlyWanted) {
        whole.copyTo(frame);
        return;
    }
    frame.create(frameHeight, frameWidth, CV_8UC3);
    for (int r = 0; r < frameHeight; ++r) {
        if (wanted[r]) std::memcpy(frame.ptr(r), whole.ptr(r), size_t(frameWidth) * 3);
    }
}

bool FfmpegReader::State::retrieve(cv::Mat& frame) {
    if (!picture->data[0] || !prepareBuffer()) return false;
    if (!rowsApply()) {
        convertWhole(rgb);
        deliver(rgb, frame, false);
        return true;
    }
    if (rows == Rows::Unchecked) {
        // This frame is converted both ways; it goes out whole. Rows left out
        // are set to two different values in turn, so no difference hides.
        convertWhole(rgb);
        scratch = av_frame_alloc();
        bool same = scratch != nullptr;
        if (same) {
            scratch->format = AV_PIX_FMT_BGR24;
            scratch->width = rgb->width;
            scratch->height = rgb->height;
            same = av_frame_get_buffer(scratch, 32) == 0;
        }
        for (const int fill : {0x00, 0xFF}) {
            if (!same) break;
            std::memset(scratch->data[0], fill, size_t(scratch->linesize[0]) * scratch->height);
            convertRows(scratch);
            for (int r = 0; r < frameHeight && same; ++r) {
                if (wanted[r])
                    same = std::memcmp(scratch->data[0] + size_t(r) * scratch->linesize[0],
                                       rgb->data[0] + size_t(r) * rgb->linesize[0],
                                       size_t(frameWidth) * 3) == 0;
            }
        }
        av_frame_free(&scratch);
        rows = same ? Rows::Checked : Rows::Whole;
        deliver(rgb, frame, false);
        return true;
    }
    convertRows(rgb);
    deliver(rgb, frame, true);
    return true;
}

FfmpegReader::FfmpegReader() = default;
FfmpegReader::~FfmpegReader() = default;

bool FfmpegReader::open(const std::string& path) {
    release();
    auto s = std::make_unique<State>();
    s->ic = openContainer(path);
    if (!s->ic) return false;
    // The first video stream decides, as for the capture.
    s->stream = firstVideoStream(s->ic);
    if (!s->stream) return false;
    s->videoStream = s->stream->index;
    if (!s->openDecoder(0)) return false;
    // The capture's frame size until a frame is converted.
    s->frameWidth = s->context->width;
    s->frameHeight = s->context->height;
    s->picture = av_frame_alloc();
    s->packet = av_packet_alloc();
    s->rgb = av_frame_alloc();
    if (!s->picture || !s->packet || !s->rgb) return false;
    const StreamShowing showing = streamShowing(*s->ic, *s->stream, path);
    s->turn = showing.turn;
    s->timing = showing.timing;
    s_ = std::move(s);
    return true;
}

// The capture's seek to a frame number: from the nearest key frame at or
// before a point some frames earlier, decoded up to the frame before the
// target; the earlier point moves back while the frame found there lies
// past the target. Held to the frame count, which a still reports as 0 or less.
void FfmpegReader::State::seekFrame(int64_t target) {
    target = std::min(target, totalFrames());
    int delta = 16;
    // A first frame read tells where the stream's frames are counted from.
    if (firstFrameNumber < 0 && totalFrames() > 1) grab();
    for (;;) {
        const int64_t from = target > delta ? target - delta : 0;
        const double sec = double(from) / fps();
        const int64_t stamp =
            wrappingSum(stream->start_time, toInt64(sec / r2d(stream->time_base) + 0.5));
        if (totalFrames() > 1) av_seek_frame(ic, videoStream, stamp, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(context);
        // A still is not sought, so decoding cannot start here again.
        if (totalFrames() > 1) {
            resetStamp = stamp;
        } else {
            replayable = false;
        }
        decodedSinceReset = 0;
        if (target <= 0) {
            frameNumber = 0;
            return;
        }
        grab();
        if (target == 1) {
            frameNumber = 1;
            return;
        }
        frameNumber = wrappingDifference(ptsFrameNumber(picturePts), firstFrameNumber);
        if (frameNumber < 0 || frameNumber > target - 1) {
            if (from == 0 || delta >= INT_MAX / 4) return;
            delta = delta < 16 ? delta * 2 : delta * 3 / 2;
            continue;
        }
        while (frameNumber < target - 1) {
            if (!grab()) break;
        }
        ++frameNumber;
        return;
    }
}

void FfmpegReader::rewind() {
    if (s_) s_->seekFrame(0);
}

void FfmpegReader::seek(double ms) {
    if (s_) s_->seekFrame(toInt64(ms / 1000.0 * s_->fps() + 0.5));
}

bool FfmpegReader::read(cv::Mat& frame, double& ms) {
    if (!s_ || !s_->grab() || !s_->retrieve(frame)) {
        frame.release();
        return false;
    }
    ms = s_->picturePts == AV_NOPTS_VALUE ? 0 : s_->ptsSeconds(s_->picturePts) * 1000;
    return !frame.empty();
}

double FfmpegReader::rate() const { return s_ ? s_->fps() : 0; }

double FfmpegReader::frameCount() const { return s_ ? double(s_->totalFrames()) : 0; }

SourceTiming FfmpegReader::timing() const { return s_ ? s_->timing : SourceTiming{}; }

double FfmpegReader::fact(SourceFact which) const {
    if (!s_) return 0;
    const State& s = *s_;
    const bool swapped = swapsSides(s.turn);
    switch (which) {
        case SourceFact::PositionFrames:
            return double(s.frameNumber);
        case SourceFact::FrameWidth:
            return swapped ? s.frameHeight : s.frameWidth;
        case SourceFact::FrameHeight:
            return swapped ? s.frameWidth : s.frameHeight;
        case SourceFact::Fourcc:
            return s.fourcc();
    }
    return 0;
}

void FfmpegReader::release() { s_.reset(); }

DisplayTurn FfmpegReader::turn() const { return s_ ? s_->turn : DisplayTurn::None; }

bool FfmpegReader::convertOnlyRows(std::vector<bool> rows) {
    if (!s_) return false;
    State& s = *s_;
    s.wanted = std::move(rows);
    s.pairRuns.clear();
    // The first pair always: swscale wants the first slice of a frame at its
    // top (one that starts lower reads as a frame fed from the bottom up).
    if (!s.wanted.empty()) s.wanted[0] = true;
    const int pairs = (int(s.wanted.size()) + 1) / 2;
    for (int p = 0; p < pairs; ++p) {
        const bool want =
            s.wanted[2 * p] || (2 * p + 1 < int(s.wanted.size()) && s.wanted[2 * p + 1]);
        if (!want) continue;
        if (!s.pairRuns.empty() && s.pairRuns.back().second == p) {
            s.pairRuns.back().second = p + 1;
        } else {
            s.pairRuns.emplace_back(p, p + 1);
        }
    }
    s.rows = Rows::Unchecked;
    const bool fits =
        s.turn == DisplayTurn::None && s.context->pix_fmt != AV_PIX_FMT_NONE &&
        (s.context->pix_fmt == AV_PIX_FMT_YUV420P || s.context->pix_fmt == AV_PIX_FMT_YUVJ420P) &&
        s.context->coded_height % 2 == 0;
    if (!fits) s.rows = Rows::Whole;
    return fits;
}

bool FfmpegReader::convertingRowsOnly() const { return s_ && s_->rows != Rows::Whole; }
