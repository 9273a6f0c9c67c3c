#include "source/ffmpeg_reader.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <opencv2/core.hpp>
#include <set>

#include "source/disposable_packet.h"
#include "source/ffmpeg_container.h"
#include "source/ffmpeg_log.h"
#include "source/usable_cpus.h"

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

// How far past the frames handed on a packet's time may place its frame for
// it to be left out: further is a time out of order or broken.
constexpr int64_t kFurthestSkip = 256;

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
    AVFrame* scratch = nullptr;           // rows-only conversion during its check
    int frameWidth = 0, frameHeight = 0;  // of the last picture converted
    int convertFormat = AV_PIX_FMT_NONE;  // the pixel format convert takes
    bool haveBuffer = false;
    int64_t frameNumber = 0;
    int64_t firstFrameNumber = -1;
    int64_t picturePts = AV_NOPTS_VALUE;
    DisplayTurn turn = DisplayTurn::None;
    SourceTiming timing;

    // Decoding on frame threads, watched for damage; once damage is seen what
    // they give is not to be trusted (FfmpegReader::decodeOnSlices).
    bool frameThreads = false;
    bool damaged = false;
    std::atomic<bool> damageLogged{false};  // set by the decoder's threads
    bool damageSeen() const { return damaged || damageLogged.load(); }

    // Rows-only conversion: the coded rows wanted, and where each lands in
    // the frame shown (turned): coded row y is shown line lineOf[y] (a row, or
    // a column when the turn swaps the sides), and coded column x lies at
    // position placeOf[x] along it. Set up once (convertOnly); a reader
    // opened again takes it whole.
    struct Partial {
        Rows state = Rows::Whole;
        std::vector<bool> wanted;
        std::vector<int> wantedList;
        std::vector<int> lineOf, placeOf;
        std::vector<int> columnList;     // turned a quarter: the coded columns wanted
        std::vector<size_t> shownBytes;  // turned a quarter: each wanted row's byte in a shown row
        std::vector<std::pair<int, int>> pairRuns;  // [first, end) row pairs to convert
    };
    Partial part;

    // Frames left undecoded (FfmpegReader::skipUnwanted). Frame k from the
    // start of skipping has the time base + k * step; nextPts is the time the
    // next frame handed on must have.
    struct Skipping {
        bool on = false;
        PacketCodec codec = PacketCodec::Other;
        int lengthSize = 4;
        int64_t step = 0, base = 0, nextPts = 0;
        std::function<bool(uint64_t)> wanted;
        std::set<int64_t> pending;  // times of packets left out, their frames not handed on yet
        bool held = false;          // picture is decoded, waiting behind frames left out
        int64_t heldPts = AV_NOPTS_VALUE;
        bool placeholder = false;  // the frame last grabbed was left out
        bool failed = false;       // frames left out cannot be placed: decode again
        FrameSkipping ended = FrameSkipping::NotAsked;
        uint64_t skipped = 0;
    };
    Skipping skip;

    ~State() {
        if (context) unwatchDecoder(context);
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

    bool openDecoder(int threads, bool onFrames);
    bool decodeNext();
    bool grabInOrder();
    bool followedOnTheGrid(int64_t pts);
    bool skipsPacket();
    void stopSkipping(FrameSkipping why);
    void watch(int ret);
    void watch(const AVFrame* frame);
    bool grab();
    void seekFrame(int64_t target);
    void seekBefore(double ms);
    bool seekStreamStart();
    bool retrieve(cv::Mat& frame);
    bool prepareBuffer();
    void convertWhole(AVFrame* into);
    void convertRows(AVFrame* into);
    bool rowsApply() const;
    void deliver(const AVFrame* from, cv::Mat& frame, bool onlyWanted) const;
    bool convertsInPlace(cv::Mat& frame) const;
};

// A decoder for the stream on threads threads (0: one per CPU the process may
// use, and at least two), sized as the container says.
//
// Undamaged frames are the same bytes however they are decoded: FFmpeg's
// decoders are exact. Damaged ones are not: frame threads conceal damage with
// whatever the other threads have decoded by then, so a damaged clip would
// come out differently from run to run and with the number of processors.
// Slice threads share out the slices of one frame and give the same frames on
// 2 threads as on 16; one thread alone conceals some damage otherwise
// (FFmpeg's H.264 decoder), so there are never fewer than two.
//
// onFrames: frame threads, much the faster (MPEG-4 has no slice threads at
// all), watched for damage so the reader can go back to slice threads
// (FfmpegReader::decodeOnSlices).
bool FfmpegReader::State::openDecoder(int threads, bool onFrames) {
    const AVCodecParameters* par = stream->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return false;
    AVCodecContext* opened = avcodec_alloc_context3(codec);
    if (threads == 0) threads = std::clamp(usableCpus(), 2, 64);
    if (opened) {
        opened->thread_count = threads;
        opened->thread_type = onFrames ? FF_THREAD_FRAME | FF_THREAD_SLICE : FF_THREAD_SLICE;
    }
    // Watched from its opening on: what it logs says where damage lies.
    if (opened && onFrames) watchDecoder(opened, &damageLogged);
    if (!opened || avcodec_parameters_to_context(opened, par) < 0 ||
        avcodec_open2(opened, codec, nullptr) < 0) {
        if (opened) unwatchDecoder(opened);
        avcodec_free_context(&opened);
        return false;
    }
    // Some decoders change the size at opening; the container's stands.
    if (par->width && opened->width != par->width) opened->width = par->width;
    if (par->height && opened->height != par->height) opened->height = par->height;
    if (context) unwatchDecoder(context);
    avcodec_free_context(&context);
    context = opened;
    frameThreads = onFrames;
    return true;
}

// Damage on frame threads: an error or a concealment the decoder logs
// (source/ffmpeg_log.h), a failure it returns (the end of the input and a
// call for more are none), or a frame it marks. The mark alone is not enough:
// on frame threads a frame is often handed out without the mark its
// concealment sets (seen with H.264: on 15 threads, never marked).
void FfmpegReader::State::watch(int ret) {
    if (frameThreads && ret < 0 && ret != AVERROR(EAGAIN) && ret != AVERROR_EOF) damaged = true;
}

void FfmpegReader::State::watch(const AVFrame* frame) {
    if (frameThreads && (frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT)))
        damaged = true;
}

bool FfmpegReader::State::grab() {
    if (stream->nb_frames > 0 && frameNumber > stream->nb_frames) return false;
    const bool valid = skip.on ? grabInOrder() : decodeNext();
    if (valid) {
        ++frameNumber;
        if (firstFrameNumber < 0) firstFrameNumber = ptsFrameNumber(picturePts);
    }
    return valid;
}

// A frame's time as the capture takes it: its own, else its packet's. The
// capture times only a frame that comes out of the packet just sent and gives
// none (0) to the frames a decoder still holds at the end of the stream; how
// many those are depends on the number of frame threads, so the last frames'
// times, and with them a clip shown by the clock, would differ from machine
// to machine. Here every frame has its time.
namespace {
int64_t timeOf(const AVFrame* picture) {
    return picture->pts != AV_NOPTS_VALUE && picture->pts != 0 ? picture->pts : picture->pkt_dts;
}
}  // namespace

bool FfmpegReader::State::decodeNext() {
    picturePts = AV_NOPTS_VALUE;
    // A packet decoded before may hold more frames.
    int ret = avcodec_receive_frame(context, picture);
    watch(ret);
    bool valid = ret >= 0;
    if (valid) {
        watch(picture);
        picturePts = timeOf(picture);
    }
    int errors = 0;
    while (!valid) {
        av_packet_unref(packet);
        ret = av_read_frame(ic, packet);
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
        if (ret != AVERROR_EOF && skip.on && skipsPacket()) continue;
        ret = avcodec_send_packet(context, packet);
        watch(ret);
        if (ret < 0) break;
        ret = avcodec_receive_frame(context, picture);
        watch(ret);
        if (ret >= 0) {
            watch(picture);
            picturePts = timeOf(picture);
            valid = true;
        } else if (ret == AVERROR(EAGAIN)) {
            continue;
        } else if (++errors > kMaxReadAttempts) {
            break;
        }
    }
    return valid;
}

void FfmpegReader::State::stopSkipping(FrameSkipping why) {
    skip.on = false;
    skip.placeholder = false;
    skip.ended = why;
    skip.wanted = nullptr;
}

// Whether the packet just read is left out: its frame is not wanted, its
// time places it on the grid, not behind the frames handed on nor far ahead,
// and no other frame is predicted from it.
bool FfmpegReader::State::skipsPacket() {
    const int64_t pts = packet->pts;
    if (pts == AV_NOPTS_VALUE || pts == 0 ||
        (packet->flags & (AV_PKT_FLAG_DISCARD | AV_PKT_FLAG_CORRUPT)))
        return false;
    int64_t from = 0;
    if (__builtin_sub_overflow(pts, skip.base, &from) || from < 0 || from % skip.step != 0 ||
        pts < skip.nextPts)
        return false;
    const int64_t k = from / skip.step;
    if (k - (skip.nextPts - skip.base) / skip.step > kFurthestSkip) return false;
    if (skip.pending.count(pts) != 0 || skip.wanted(uint64_t(k))) return false;
    if (!disposablePacket(skip.codec, packet->data, size_t(packet->size), skip.lengthSize))
        return false;
    skip.pending.insert(pts);
    ++skip.skipped;
    return true;
}

// Whether the frame after the one left out at pts lies on the next tick (or
// none follows): the run's feed looks a frame ahead, and a frame before a gap
// it takes by the clock, wanted or not, so one left out goes on only once the
// spacing after it is seen to be even.
bool FfmpegReader::State::followedOnTheGrid(int64_t pts) {
    const int64_t after = pts + skip.step;
    if (skip.pending.count(after) != 0) return true;
    if (!skip.held) {
        skip.held = decodeNext();
        skip.heldPts = picturePts;
        if (!skip.held)
            return skip.pending.empty() ||
                   (skip.pending.size() == 1 && *skip.pending.begin() == pts);
    }
    return skip.heldPts == after;
}

// The next frame in the order a whole decode gives them: a frame left out
// goes before the first decoded frame of a later time. Each must lie on the
// next tick; where one does not and frames left out wait, the decode cannot
// tell where they go (failed); where none waits, skipping just ends.
bool FfmpegReader::State::grabInOrder() {
    if (!skip.held) {
        skip.held = decodeNext();
        skip.heldPts = picturePts;
        if (skip.held && skip.heldPts == AV_NOPTS_VALUE && !skip.pending.empty()) {
            skip.failed = true;
            return false;
        }
    }
    skip.placeholder = false;
    if (!skip.pending.empty() && (!skip.held || *skip.pending.begin() < skip.heldPts)) {
        const int64_t pts = *skip.pending.begin();
        if (pts != skip.nextPts || !followedOnTheGrid(pts)) {
            skip.failed = true;
            return false;
        }
        skip.pending.erase(skip.pending.begin());
        picturePts = pts;
        skip.placeholder = true;
        skip.nextPts += skip.step;
        return true;
    }
    if (!skip.held) return false;
    if (skip.heldPts != skip.nextPts) {
        if (!skip.pending.empty()) {
            skip.failed = true;
            return false;
        }
        stopSkipping(FrameSkipping::Stopped);
    }
    skip.held = false;
    const int64_t pts = skip.heldPts;
    skip.nextPts += skip.step;
    // Decoded, as others are predicted from it, but not looked at either:
    // not converted. Its pixels are let go at once, so where the spacing
    // after it breaks, the source is decoded again.
    if (skip.on && !skip.wanted(uint64_t((pts - skip.base) / skip.step))) {
        if (!followedOnTheGrid(pts)) {
            skip.failed = true;
            return false;
        }
        skip.placeholder = true;
    }
    picturePts = pts;
    return true;
}

// The BGR buffer, made again when the picture's size or format changes. A
// picture of the size the decoder reports is converted over the coded size,
// as the capture converts it; one of another size (a stream whose size
// changes, its picture not the decoder's latest) over its own.
bool FfmpegReader::State::prepareBuffer() {
    const int shownWidth = picture->width, shownHeight = picture->height;
    int width = shownWidth, height = shownHeight;
    if (shownWidth == context->width && shownHeight == context->height &&
        context->coded_width >= shownWidth && context->coded_height >= shownHeight) {
        width = context->coded_width;
        height = context->coded_height;
    }
    if (convert && haveBuffer && frameWidth == shownWidth && frameHeight == shownHeight &&
        rgb->width == width && rgb->height == height && convertFormat == picture->format)
        return true;
    convert =
        sws_getCachedContext(convert, width, height, AVPixelFormat(picture->format), width, height,
                             AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!convert) return false;
    convertFormat = picture->format;
    av_frame_unref(rgb);
    rgb->format = AV_PIX_FMT_BGR24;
    rgb->width = width;
    rgb->height = height;
    if (av_frame_get_buffer(rgb, 32) != 0) return false;
    // Rows chosen for one size mean nothing for another.
    if (haveBuffer && part.state != Rows::Whole) part.state = Rows::Whole;
    haveBuffer = true;
    frameWidth = shownWidth;
    frameHeight = shownHeight;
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
    sws_scale(convert, picture->data, picture->linesize, 0, rgb->height, into->data,
              into->linesize);
}

void FfmpegReader::State::convertRows(AVFrame* into) {
    // swscale takes a slice's own planes (4:2:0 here: one chroma row a pair)
    // and writes its rows where they lie in the whole picture.
    for (const auto& [first, end] : part.pairRuns) {
        const uint8_t* const slice[4] = {
            picture->data[0] + ptrdiff_t(2 * first) * picture->linesize[0],
            picture->data[1] + ptrdiff_t(first) * picture->linesize[1],
            picture->data[2] + ptrdiff_t(first) * picture->linesize[2], nullptr};
        sws_scale(convert, slice, picture->linesize, 2 * first, 2 * (end - first), into->data,
                  into->linesize);
    }
}

bool FfmpegReader::State::rowsApply() const {
    if (part.state == Rows::Whole) return false;
    const auto format = AVPixelFormat(picture->format);
    return (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P) &&
           rgb->height % 2 == 0 && int(part.wanted.size()) == frameHeight &&
           frameHeight <= rgb->height && int(part.placeOf.size()) == frameWidth;
}

void FfmpegReader::State::deliver(const AVFrame* from, cv::Mat& frame, bool onlyWanted) const {
    const cv::Mat whole(frameHeight, frameWidth, CV_8UC3, from->data[0], from->linesize[0]);
    if (!onlyWanted) {
        turnFrame(whole, frame, turn);
        return;
    }
    const bool swapped = swapsSides(turn);
    frame.create(swapped ? frameWidth : frameHeight, swapped ? frameHeight : frameWidth, CV_8UC3);
    if (swapped) {
        // A coded row is a shown column: wanted coded column by coded column
        // (a shown row each), every wanted row's pixel to its column. Only
        // those pixels: the frame is many megabytes, and writing into every
        // one of its rows would take longer than the decoding.
        const std::vector<int>& ys = part.wantedList;
        for (const int x : part.columnList) {
            uint8_t* const shown = frame.ptr(part.placeOf[size_t(x)]);
            const uint8_t* const coded = whole.data + 3 * size_t(x);
            for (size_t i = 0; i < ys.size(); ++i)
                std::memcpy(shown + part.shownBytes[i], coded + whole.step * size_t(ys[i]), 3);
        }
        return;
    }
    const bool mirrored = frameWidth > 1 && part.placeOf[0] != 0;
    for (const int y : part.wantedList) {
        uint8_t* shown = frame.ptr(part.lineOf[size_t(y)]);
        const uint8_t* coded = whole.ptr(y);
        if (!mirrored) {
            std::memcpy(shown, coded, size_t(frameWidth) * 3);
            continue;
        }
        for (int x = 0; x < frameWidth; ++x)
            std::memcpy(shown + 3 * (frameWidth - 1 - x), coded + 3 * x, 3);
    }
}

bool FfmpegReader::State::retrieve(cv::Mat& frame) {
    if (!picture->data[0] || !prepareBuffer()) return false;
    if (!rowsApply()) {
        convertWhole(rgb);
        deliver(rgb, frame, false);
        return true;
    }
    if (part.state == Rows::Unchecked) {
        // This frame is converted both ways and shown both ways; it goes out
        // whole. Rows left out are set to two different values in turn, so
        // no difference hides, and the lines shown are compared as shown.
        convertWhole(rgb);
        scratch = av_frame_alloc();
        bool same = scratch != nullptr;
        if (same) {
            scratch->format = AV_PIX_FMT_BGR24;
            scratch->width = rgb->width;
            scratch->height = rgb->height;
            same = av_frame_get_buffer(scratch, 32) == 0;
        }
        deliver(rgb, frame, false);
        const bool swapped = swapsSides(turn);
        cv::Mat shown;
        for (const int fill : {0x00, 0xFF}) {
            if (!same) break;
            // Only the rows converted are filled: the others' pages are never
            // touched, so they cost no memory.
            for (const auto& [firstPair, endPair] : part.pairRuns)
                std::memset(scratch->data[0] + size_t(2 * firstPair) * scratch->linesize[0], fill,
                            size_t(scratch->linesize[0]) * size_t(2 * (endPair - firstPair)));
            convertRows(scratch);
            deliver(scratch, shown, true);
            same = shown.size() == frame.size();
            for (size_t i = 0; i < part.wantedList.size() && same; ++i) {
                const int line = part.lineOf[size_t(part.wantedList[i])];
                if (!swapped) {
                    same = cv::norm(shown.row(line), frame.row(line), cv::NORM_INF) == 0;
                    continue;
                }
                for (const int x : part.columnList) {
                    const int row = part.placeOf[size_t(x)];
                    same = same && shown.at<cv::Vec3b>(row, line) == frame.at<cv::Vec3b>(row, line);
                }
            }
        }
        av_frame_free(&scratch);
        part.state = same ? Rows::Checked : Rows::Whole;
        return true;
    }
    if (convertsInPlace(frame)) {
        // Straight into the frame handed out: no copy of the rows after.
        AVFrame into{};
        into.data[0] = frame.data;
        into.linesize[0] = int(frame.step);
        convertRows(&into);
        return true;
    }
    convertRows(rgb);
    deliver(rgb, frame, true);
    return true;
}

// Whether the rows can be converted straight into frame, made the frame's
// size: a frame shown as coded, whose rows swscale writes exactly as it writes
// them into its own buffer (32-byte aligned rows of a width it converts in
// whole blocks, and the whole pairs it converts all inside the frame).
bool FfmpegReader::State::convertsInPlace(cv::Mat& frame) const {
    if (turn != DisplayTurn::None || frameWidth % 32 != 0 || frameHeight % 2 != 0) return false;
    frame.create(frameHeight, frameWidth, CV_8UC3);
    return frame.isContinuous() && reinterpret_cast<uintptr_t>(frame.data) % 32 == 0 &&
           frame.step % 32 == 0;
}

FfmpegReader::FfmpegReader() = default;
FfmpegReader::~FfmpegReader() = default;

std::unique_ptr<FfmpegReader::State> FfmpegReader::openState(const std::string& path, int threads,
                                                             bool onFrames) {
    auto s = std::make_unique<State>();
    s->ic = openContainer(path);
    if (!s->ic) return nullptr;
    // The first video stream decides, as for the capture.
    s->stream = firstVideoStream(s->ic);
    if (!s->stream) return nullptr;
    s->videoStream = s->stream->index;
    if (!s->openDecoder(threads, onFrames)) return nullptr;
    // The capture's frame size until a frame is converted.
    s->frameWidth = s->context->width;
    s->frameHeight = s->context->height;
    s->picture = av_frame_alloc();
    s->packet = av_packet_alloc();
    s->rgb = av_frame_alloc();
    if (!s->picture || !s->packet || !s->rgb) return nullptr;
    const StreamShowing showing = streamShowing(*s->ic, *s->stream, path);
    s->turn = showing.turn;
    s->timing = showing.timing;
    return s;
}

bool FfmpegReader::open(const std::string& path, int threads) {
    release();
    s_ = openState(path, threads, true);
    if (!s_) return false;
    path_ = path;
    threads_ = threads;
    target_ = -1;
    beforeMs_ = -1;
    grabbed_ = 0;
    skipping_ = FrameSkipping::NotAsked;
    return true;
}

// Frame threads met damage: the source is opened again on slice threads and
// brought to where the reader stood, by the same seek and as many frames.
// Every frame handed out so far was decoded before the damage (frame threads
// hand frames out in order, once all that were sent before them are decoded),
// so it is the same as slice threads give; from here on slice threads decide.
bool FfmpegReader::decodeOnSlices() { return reopen(false); }

// Opened again, frame or slice threads, without skipping, at the same place.
bool FfmpegReader::reopen(bool onFrames) {
    // The frames left out are decoded this time.
    if (s_->skip.on || s_->skip.failed) skipping_ = FrameSkipping::FellBack;
    std::unique_ptr<State> s = openState(path_, threads_, onFrames);
    if (!s) return false;
    s->part = std::move(s_->part);
    s_ = std::move(s);
    if (beforeMs_ >= 0) {
        s_->seekBefore(beforeMs_);
    } else if (target_ >= 0) {
        s_->seekFrame(target_);
    }
    for (int64_t i = 0; i < grabbed_; ++i) {
        if (!s_->grab()) break;
    }
    return true;
}

void FfmpegReader::seekTo(int64_t target) {
    if (!s_) return;
    target_ = target;
    beforeMs_ = -1;
    grabbed_ = 0;
    s_->seekFrame(target);
    if (s_->damageSeen() && !decodeOnSlices()) s_.reset();
}

// The capture's seek to a frame number: from the nearest key frame at or
// before a point some frames earlier, decoded up to the frame before the
// target; the earlier point moves back while the frame found there lies
// past the target. Held to the frame count, which a still reports as 0 or less.
void FfmpegReader::State::seekFrame(int64_t target) {
    if (skip.on) stopSkipping(FrameSkipping::NotAsked);
    target = std::min(target, totalFrames());
    int delta = 16;
    // A first frame read tells where the stream's frames are counted from.
    if (firstFrameNumber < 0 && totalFrames() > 1) grab();
    for (;;) {
        const int64_t from = target > delta ? target - delta : 0;
        const double sec = double(from) / fps();
        const int64_t stamp =
            wrappingSum(stream->start_time, toInt64(sec / r2d(stream->time_base) + 0.5));
        if (totalFrames() > 1 && !(from == 0 && seekStreamStart()))
            av_seek_frame(ic, videoStream, stamp, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(context);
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

// A transport or program stream's times can start over (parts joined, a
// recording restarted) and its first key frame's time can lie before its
// start time, so a seek to its start time lands on a later part or past the
// end; its first byte is its start. Other containers keep the seek by time.
bool FfmpegReader::State::seekStreamStart() {
    const char* format = ic->iformat->name;
    if (std::strcmp(format, "mpegts") != 0 && std::strcmp(format, "mpeg") != 0) return false;
    return av_seek_frame(ic, videoStream, 0, AVSEEK_FLAG_BYTE) >= 0;
}

void FfmpegReader::rewind() { seekTo(0); }

void FfmpegReader::seekBefore(double ms) {
    if (!s_) return;
    target_ = -1;
    beforeMs_ = std::isfinite(ms) && ms > 0 ? ms : 0;
    grabbed_ = 0;
    s_->seekBefore(beforeMs_);
    if (s_->damageSeen() && !decodeOnSlices()) s_.reset();
}

// On the frames' own clock (their times from the stream's start, as read
// gives them); where the demuxer finds no key frame there, the start.
void FfmpegReader::State::seekBefore(double ms) {
    if (skip.on) stopSkipping(FrameSkipping::NotAsked);
    const double base = r2d(stream->time_base);
    const int64_t stamp =
        base > 0 ? wrappingSum(stream->start_time, toInt64(ms / 1000.0 / base)) : 0;
    if (!seekStreamStart() &&
        (base <= 0 || av_seek_frame(ic, videoStream, stamp, AVSEEK_FLAG_BACKWARD) < 0))
        av_seek_frame(ic, videoStream,
                      stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time,
                      AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(context);
    frameNumber = 0;
}

void FfmpegReader::seek(double ms) {
    if (s_) seekTo(toInt64(ms / 1000.0 * s_->fps() + 0.5));
}

bool FfmpegReader::read(cv::Mat& frame, double& ms) {
    bool grabbed = s_ && s_->grab();
    if (s_ && s_->damageSeen()) {
        if (!decodeOnSlices()) s_.reset();
        grabbed = s_ && s_->grab();
    } else if (s_ && s_->skip.failed) {
        if (!reopen(s_->frameThreads)) s_.reset();
        grabbed = s_ && s_->grab();
    }
    if (grabbed) ++grabbed_;
    if (grabbed && s_->skip.placeholder) {
        // Left out: only its size is right, and nobody looks at it.
        const bool swapped = swapsSides(s_->turn);
        frame.create(swapped ? s_->frameWidth : s_->frameHeight,
                     swapped ? s_->frameHeight : s_->frameWidth, CV_8UC3);
        ms = s_->ptsSeconds(s_->picturePts) * 1000;
        return true;
    }
    if (!grabbed || !s_->retrieve(frame)) {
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

void FfmpegReader::release() {
    s_.reset();
    path_.clear();
}

FrameSkipping FfmpegReader::skipUnwanted(std::function<bool(uint64_t)> wanted) {
    if (!s_) return FrameSkipping::Codec;
    State& s = *s_;
    const AVCodecParameters* par = s.stream->codecpar;
    PacketCodec codec = PacketCodec::Other;
    int lengthSize = 4;
    if (par->codec_id == AV_CODEC_ID_H264) {
        codec = PacketCodec::H264Annexb;
        if (par->extradata_size >= 7 && par->extradata[0] == 1) {
            codec = PacketCodec::H264Sized;
            lengthSize = (par->extradata[4] & 3) + 1;
        }
    } else if (par->codec_id == AV_CODEC_ID_MPEG4) {
        codec = PacketCodec::Mpeg4Part2;
    }
    if (codec == PacketCodec::Other || !s.frameThreads || s.damageSeen()) {
        skipping_ = FrameSkipping::Codec;
        return skipping_;
    }
    // The grid: whole ticks a frame at the stream's base rate, which must be
    // the rate the frames are counted at, from the frame last handed on.
    const AVRational rate = s.stream->r_frame_rate, base = s.stream->time_base;
    const int64_t ticks = int64_t(base.num) * rate.num;
    const int64_t perFrame = ticks > 0 ? int64_t(base.den) * rate.den / ticks : 0;
    const double fps = s.fps();
    const bool onGrid = ticks > 0 && perFrame > 0 && int64_t(base.den) * rate.den % ticks == 0 &&
                        std::abs(double(perFrame) * r2d(base) * fps - 1.0) < 0.1;
    // AVI keeps the frames in decode order with no times of their own: its
    // times give no frame's place.
    const bool timed = std::strcmp(s.ic->iformat->name, "avi") != 0;
    if (!onGrid || !timed || s.timing.unevenDelays || s.frameNumber < 1 ||
        s.picturePts == AV_NOPTS_VALUE) {
        skipping_ = FrameSkipping::Times;
        return skipping_;
    }
    s.skip = {};
    s.skip.on = true;
    s.skip.codec = codec;
    s.skip.lengthSize = lengthSize;
    s.skip.step = perFrame;
    s.skip.base = s.skip.nextPts = s.picturePts + perFrame;
    s.skip.wanted = std::move(wanted);
    skipping_ = FrameSkipping::Skipping;
    return skipping_;
}

FrameSkipping FfmpegReader::skipping() const {
    if (skipping_ != FrameSkipping::Skipping || !s_) return skipping_;
    return s_->skip.on ? FrameSkipping::Skipping : s_->skip.ended;
}

uint64_t FfmpegReader::skippedPackets() const { return s_ ? s_->skip.skipped : 0; }

int FfmpegReader::decoderThreads() const { return s_ ? s_->context->thread_count : 0; }

bool FfmpegReader::metDamage() const { return s_ && !s_->frameThreads; }

DisplayTurn FfmpegReader::turn() const { return s_ ? s_->turn : DisplayTurn::None; }

bool FfmpegReader::convertOnlyRows(std::vector<bool> rows) { return convertOnly(rows, {}); }

bool FfmpegReader::convertOnly(const std::vector<bool>& rows, const std::vector<bool>& columns) {
    if (!s_) return false;
    State& s = *s_;
    s.part.state = Rows::Whole;
    const int width = s.frameWidth, height = s.frameHeight;
    const bool swapped = swapsSides(s.turn);
    // The coded rows are the shown columns when the turn swaps the sides.
    const std::vector<bool>& lines = swapped ? columns : rows;
    const std::vector<bool>& across = swapped ? rows : columns;
    const bool fits =
        width > 0 && height > 0 && int(lines.size()) == height &&
        (across.empty() || int(across.size()) == width) &&
        (s.context->pix_fmt == AV_PIX_FMT_YUV420P || s.context->pix_fmt == AV_PIX_FMT_YUVJ420P) &&
        s.context->coded_height % 2 == 0;
    if (!fits) return false;
    const cv::Size size(width, height);
    s.part.lineOf.assign(size_t(height), 0);
    s.part.placeOf.assign(size_t(width), 0);
    for (int y = 0; y < height; ++y) {
        const cv::Point at = turnedPoint({0, y}, size, s.turn);
        s.part.lineOf[size_t(y)] = swapped ? at.x : at.y;
    }
    for (int x = 0; x < width; ++x) {
        const cv::Point at = turnedPoint({x, 0}, size, s.turn);
        s.part.placeOf[size_t(x)] = swapped ? at.y : at.x;
    }
    s.part.wanted.assign(size_t(height), false);
    for (int y = 0; y < height; ++y)
        s.part.wanted[size_t(y)] = lines[size_t(s.part.lineOf[size_t(y)])];
    // The first pair always: swscale wants the first slice of a frame at its
    // top (one that starts lower reads as a frame fed from the bottom up).
    s.part.wanted[0] = true;
    s.part.wantedList.clear();
    s.part.pairRuns.clear();
    const int pairs = (height + 1) / 2;
    for (int p = 0; p < pairs; ++p) {
        const bool want = s.part.wanted[size_t(2 * p)] ||
                          (2 * p + 1 < height && s.part.wanted[size_t(2 * p + 1)]);
        if (!want) continue;
        if (!s.part.pairRuns.empty() && s.part.pairRuns.back().second == p) {
            s.part.pairRuns.back().second = p + 1;
        } else {
            s.part.pairRuns.emplace_back(p, p + 1);
        }
    }
    for (int y = 0; y < height; ++y)
        if (s.part.wanted[size_t(y)]) s.part.wantedList.push_back(y);
    s.part.shownBytes.clear();
    for (const int y : s.part.wantedList)
        s.part.shownBytes.push_back(3 * size_t(s.part.lineOf[size_t(y)]));
    s.part.columnList.clear();
    for (int x = 0; x < width; ++x)
        if (across.empty() || across[size_t(s.part.placeOf[size_t(x)])])
            s.part.columnList.push_back(x);
    s.part.state = Rows::Unchecked;
    return true;
}

bool FfmpegReader::convertingRowsOnly() const { return s_ && s_->part.state != Rows::Whole; }
