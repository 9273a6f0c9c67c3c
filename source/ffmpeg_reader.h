#pragma once
// Reading a source with FFmpeg's libraries directly, frame for frame and byte
// for byte as OpenCV 4.6's FFmpeg capture reads it (Debian 12, FFmpeg 5.1):
// the same demuxer options, the same read loop (its cap at
// the container's frame count, its 512 tolerated errors, the decoder's flush
// at the end of the file), the same colour conversion (swscale, bicubic, over
// the coded size into a 32-byte aligned BGR buffer) and the same times. The
// frame-by-frame test against cv::VideoCapture holds it to that. Frames are
// turned by the display matrix as ffmpeg turns them (source/display_turn.h),
// and so are the capture's, whose own turning went the wrong way.
//
// Its decoder works on frame threads until it meets damage, then reads on
// from the same place on slice threads, so a damaged clip gives the same
// bytes on every run and machine (frame threads conceal damage with whatever
// the others have decoded by then); the capture's frame threads do not
// (source/shown_capture.h).
//
// A stream whose picture size changes is read as it goes: each frame at its
// own size, as a player shows it.
//
// It is faster than the capture in two ways: it skips OpenCV's layers, and it
// can convert only the rows a run reads (convertOnlyRows).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "source/display_turn.h"
#include "source/frame_reader.h"
#include "types/source_decoder.h"

class FfmpegReader : public SourceReader {
public:
    FfmpegReader();
    ~FfmpegReader() override;
    FfmpegReader(const FfmpegReader&) = delete;
    FfmpegReader& operator=(const FfmpegReader&) = delete;

    // Opens path as the capture's openSourceCapture opens it (files and block
    // devices only); false when the capture would not open it either. The
    // decoder gets threads threads; 0, one per CPU the process may use
    // (usableCpus) and at least two.
    bool open(const std::string& path, int threads = 0);

    // What setting a capture's CAP_PROP_POS_MSEC to ms does: OpenCV's own
    // seek to the frame at ms (at the reported rate), which decodes the first
    // frame, seeks the demuxer to a key frame before the target and decodes
    // up to it, so the next read gives the frame the capture's would.
    void seek(double ms) override;

    // seek(0): the first frame decoded (for a source of more than one frame),
    // the demuxer back at the stream's start, the decoder flushed. A run has
    // always done that before its first read, and for some streams it changes
    // what comes out.
    void rewind();

    // The demuxer's seek to the last key frame at or before ms (the stream's
    // start for a transport or program stream), the decoder flushed.
    void seekBefore(double ms) override;

    bool read(cv::Mat& frame, double& ms) override;
    double rate() const override;
    double frameCount() const override;
    SourceTiming timing() const override;
    // As the capture reports them: the frames read; the size of the frames
    // read (before the first, the size the stream declares), turned as they
    // are; the container's codec tag, else the first four letters of the
    // codec's name.
    double fact(SourceFact which) const override;
    void release() override;

    // From the next frame on, only the pixels in a row r with rows[r] set
    // and a column c with columns[c] set need to be right in the frames read
    // (as shown, turned); the rest may hold anything. An empty set stands for
    // every row (or column), but the rows of frames whose coded rows stay rows
    // must be given, and the columns of frames turned a quarter; else those
    // frames are refused. Taken only for planar 4:2:0 frames of an even coded
    // height, with sets as long as the frame's sides: then the coded rows
    // behind the lines wanted are converted in whole pairs, and on the first
    // such frame the frame is converted and shown both ways and the pixels
    // compared, falling back to whole frames on any difference (or on any
    // later change of the frame's size). Returns whether the source qualifies.
    bool convertOnly(const std::vector<bool>& rows, const std::vector<bool>& columns);
    bool convertOnlyRows(std::vector<bool> rows);  // convertOnly(rows, {})

    // Whether rows-only conversion is in effect (it passed its check, or has
    // not been checked yet).
    bool convertingRowsOnly() const;

    // From the next frame on, a frame wanted(k) says nobody looks at (k: 0
    // for the next frame read, counted in the order read gives them) is not
    // decoded where its packet is one no other frame is predicted from
    // (source/disposable_packet.h), and not converted where it is decoded;
    // read hands on a frame of the right size in its place, whose pixels are
    // anything. Taken for H.264 and MPEG-4
    // part 2 on frame threads whose frames lie on a grid of whole ticks of
    // the stream's rate: a packet's time then tells which frame it holds.
    // Every frame handed on must sit on the next tick of that grid; where one
    // does not (frames unevenly spaced, out of order, missing) while frames
    // were left out, the source is decoded again from where it was sought,
    // all of it, so the frames read are always those of a whole decode. Also
    // given up at damage and at any seek. Returns Skipping, or why not.
    // wanted is called on the reading thread.
    FrameSkipping skipUnwanted(std::function<bool(uint64_t)> wanted);

    // Whether skipping is still on, else why it ended (NotAsked when never
    // asked), and the packets left undecoded of the frames read (none once
    // it fell back and decoded them again).
    FrameSkipping skipping() const;
    uint64_t skippedPackets() const;

    // The threads the decoder was opened with.
    int decoderThreads() const;

    // Whether damage sent the decoder from frame threads to slice threads.
    bool metDamage() const;

    // How the display matrix has the frames turned.
    DisplayTurn turn() const;

private:
    struct State;
    static std::unique_ptr<State> openState(const std::string& path, int threads, bool onFrames);
    bool decodeOnSlices();
    bool reopen(bool onFrames);
    void seekTo(int64_t target);

    std::unique_ptr<State> s_;
    // What brings a reader opened again to where this one stands.
    std::string path_;
    int threads_ = 0;
    int64_t target_ = -1;   // the frame last sought; -1: read from the opening on
    double beforeMs_ = -1;  // or the time last sought before, when at least 0
    int64_t grabbed_ = 0;   // frames handed out since
    FrameSkipping skipping_ = FrameSkipping::NotAsked;  // as last asked, or fallen back
};
