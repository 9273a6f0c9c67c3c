#include "encode/output_writer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "encode/c_array_writer.h"
#include "encode/data_file.h"
#include "encode/frame_stream.h"
#include "encode/lvgl_image.h"
#include "encode/player_sketch.h"
#include "encode/picture_files.h"
#include "encode/run_files.h"
#include "encode/staged_file.h"
#include "types/ascii_case.h"

namespace fs = std::filesystem;

namespace {

// A compressed stream in C text gets its decoder beside it, and for a player
// the sketch that plays it: the folder's .ino, as the IDE opens a sketch
// named after its folder.
bool streamText(const OutputFile& file) {
    return file.format == DataFormat::Stream && file.cArray.named();
}
fs::path decoderPath(const OutputFile& file) {
    return fs::path(file.path).parent_path() / "glyphex_stream.h";
}
fs::path sketchPath(const OutputFile& file) {
    const fs::path folder = fs::path(file.path).parent_path();
    if (file.stream.playerKind == PlayerKind::Qmk) return folder / kQmkModuleSource;
    return folder / (playerSketchName(folder.empty() ? std::string(".") : folder.string()) + ".ino");
}
// A QMK module's header; none beside a sketch.
fs::path moduleHeaderPath(const OutputFile& file) {
    return fs::path(file.path).parent_path() / kQmkModuleHeader;
}

// Whether the file at path holds other bytes than text: a file there that
// this run changes.
bool changes(const fs::path& path, const std::string& text) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    if (fs::file_size(path, ec) != text.size() || ec) return true;
    std::ifstream in(path, std::ios::binary);
    std::string held(text.size(), '\0');
    in.read(held.data(), static_cast<std::streamsize>(held.size()));
    return !in || held != text;
}

// Whether the file at path holds other bytes than the file at written: a
// file there that this run changes.
bool changesFile(const fs::path& path, const fs::path& written) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    if (fs::file_size(path, ec) != fs::file_size(written, ec) || ec) return true;
    std::ifstream held(path, std::ios::binary), now(written, std::ios::binary);
    std::vector<char> a(size_t{1} << 16), b(a.size());
    while (held && now) {
        held.read(a.data(), static_cast<std::streamsize>(a.size()));
        now.read(b.data(), static_cast<std::streamsize>(b.size()));
        if (held.gcount() != now.gcount() ||
            !std::equal(a.begin(), a.begin() + held.gcount(), b.begin()))
            return true;
    }
    return held.bad() || now.bad();
}

// The packed frames back to back.
class RawWriter : public OutputWriter {
public:
    RawWriter(OutputFile file, const std::atomic<bool>* cancel)
        : file_(std::move(file)), cancel_(cancel) {}

    Result<void> begin() override {
        if (auto opened = staged_.open(file_.path, file_.append, cancel_, file_.newFilesOnly);
            !opened)
            return opened;
        return put(head());
    }
    Result<void> frame(const cv::Mat&, const std::vector<uint8_t>& packed, uint32_t number,
                       uint32_t) override {
        if (auto put = putFrame(packed, number); !put) return put;
        ++frames_;
        dataBytes_ += packed.size();
        return {};
    }
    // The limit is on the frames' bytes, what a board's flash holds, also
    // when they are written as C text.
    Result<void> end() override {
        if (auto put = this->put(tail()); !put) return put;
        if (file_.maxBytes > 0 && dataBytes_ > file_.maxBytes) {
            const uint32_t fit =
                file_.frameBytes == 0 ? 0 : static_cast<uint32_t>(file_.maxBytes / file_.frameBytes);
            over_ = OverLimit{dataBytes_, file_.maxBytes, frames_, fit};
            staged_.discard();
            Problem over(ProblemCode::FramesOverLimit, file_.path);
            over.amount = dataBytes_;
            over.limit = file_.maxBytes;
            return over;
        }
        return staged_.land();
    }
    void discard() override { staged_.discard(); }
    OutputSummary summary() const override {
        OutputSummary s;
        s.frames = frames_;
        s.bytes = staged_.bytesAdded();
        return s;
    }
    std::optional<OverLimit> overLimit() const override { return over_; }
    bool readerGone() const override { return staged_.readerGone(); }

protected:
    virtual std::string head() const { return {}; }
    // The packed bytes as they are, with no copy: this runs for every frame.
    virtual Result<void> putFrame(const std::vector<uint8_t>& packed, uint32_t) {
        return staged_.write(packed.data(), packed.size());
    }
    virtual std::string tail() const { return {}; }

    Result<void> put(const std::string& text) {
        if (text.empty()) return {};
        return staged_.write(text.data(), text.size());
    }

    OutputFile file_;
    uint32_t frames_ = 0;

private:
    const std::atomic<bool>* cancel_;
    StagedFile staged_;
    uintmax_t dataBytes_ = 0;
    std::optional<OverLimit> over_;
};

// The C array: the plain LCDData text, a named array (CArrayStyle), or LVGL's
// images.
class CArrayWriter : public RawWriter {
public:
    using RawWriter::RawWriter;

protected:
    std::string head() const override {
        if (lvgl()) return lvglHead(file_);
        return file_.cArray.named() ? namedCHead(file_) : std::string(kPlainCHead);
    }
    Result<void> putFrame(const std::vector<uint8_t>& packed, uint32_t number) override {
        if (lvgl()) return put(lvglFrame(file_, packed.data(), packed.size(), number));
        return put(file_.cArray.named()
                       ? namedCFrameBlock(file_, packed.data(), packed.size(), number)
                       : cFrameBlock(packed.data(), packed.size(), number));
    }
    // The named forms state the frame count, known only now.
    std::string tail() const override {
        if (lvgl()) return lvglTail(file_, frames_);
        return file_.cArray.named() ? namedCTail(file_, frames_) : std::string(kPlainCTail);
    }

private:
    bool lvgl() const { return file_.cArray.lvgl != 0 && file_.cArray.named(); }
};

// Every frame a picture file of its own, numbered beside the output path
// (out.bmp -> out_0001.bmp, ...). They are written into a hidden folder of
// the run's own and moved into place together when the run lands.
class PictureWriter : public OutputWriter {
public:
    PictureWriter(OutputFile file, const char* extension)
        : file_(std::move(file)), extension_(extension) {}
    // Removes the staging of a run that was dropped without end or discard; after either of them
    // staging_ is empty and this does nothing.
    ~PictureWriter() override { discard(); }

    Result<void> begin() override {
        Result<std::string> made = makeStagingFolder(file_.path, slot_);
        if (!made) return made.problem();
        staging_ = *made;
        return {};
    }

    Result<void> frame(const cv::Mat& binarised, const std::vector<uint8_t>&, uint32_t number,
                       uint32_t) override {
        const std::string finalPath = numberedPath(file_.path, number, extension_);
        const std::string staged = (fs::path(staging_) / fs::path(finalPath).filename()).string();
        // Straight into the run's own folder: it is the staging already.
        pictures_.push_back({staged, finalPath});
        Result<void> written = writeWholeFile(staged, picture(binarised, finalPath));
        if (written) return {};
        // Said of the picture the user will look for, not of its staged copy.
        Problem problem = written.problem();
        problem.subject = finalPath;
        return problem;
    }

    // The run's pictures replace the set an earlier run left as a whole: a
    // failure puts every old picture back, a success leaves none of them.
    // The old pictures are kept (hard-linked, or moved where a file system
    // has no links) in the staging folder until the new ones are in place.
    Result<void> end() override {
        // Also the old set kept in the staging folder: a process leaving at
        // once waits for this to end either way, so no picture is lost.
        const LandingTogether together;
        // A run that may only make new files replaces no set, nor a picture
        // of one made while it ran.
        if (const auto there = numberedSetMembers(file_.path, extension_);
            file_.newFilesOnly && !there.empty()) {
            discard();
            return Problem(ProblemCode::AlreadyThere, there.front());
        }
        const std::string keep = (fs::path(staging_) / ".previous").string();
        if (::mkdir(keep.c_str(), 0700) != 0) {
            const Problem problem = systemProblem(file_.path, errno);
            discard();
            return problem;
        }
        std::vector<Kept> kept;
        for (const std::string& member : numberedSetMembers(file_.path, extension_)) {
            struct stat st {};
            // A folder of such a name is not a picture of ours.
            if (::lstat(member.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
            Kept k{member, (fs::path(keep) / fs::path(member).filename()).string(), false};
            if (::linkat(AT_FDCWD, member.c_str(), AT_FDCWD, k.copy.c_str(), 0) != 0) {
                k.moved = ::rename(member.c_str(), k.copy.c_str()) == 0;
                if (!k.moved) {
                    const Problem problem = systemProblem(member, errno);
                    restore(kept, 0);
                    return problem;
                }
            }
            kept.push_back(k);
        }
        for (size_t i = 0; i < pictures_.size(); ++i) {
            const Picture& p = pictures_[i];
            const bool moved = file_.newFilesOnly
                                   ? renameWithoutReplacing(p.staged, p.target)
                                   : std::rename(p.staged.c_str(), p.target.c_str()) == 0;
            if (!moved) {
                const Problem problem = errno == EEXIST && file_.newFilesOnly
                                            ? Problem(ProblemCode::AlreadyThere, p.target)
                                            : systemProblem(p.target, errno);
                restore(kept, i);
                return problem;
            }
        }
        std::vector<std::string> landed;
        for (const Picture& p : pictures_) landed.push_back(fs::path(p.target).filename().string());
        std::sort(landed.begin(), landed.end());
        removed_ = 0;
        for (const Kept& k : kept) {
            const bool replaced = std::binary_search(landed.begin(), landed.end(),
                                                     fs::path(k.target).filename().string());
            if (!replaced && !k.moved) ::unlink(k.target.c_str());
            if (!replaced) ++removed_;
            ::unlink(k.copy.c_str());
        }
        ::rmdir(keep.c_str());
        landed_ = pictures_.size();
        keepOnLeaving(slot_);
        slot_ = -1;
        ::rmdir(staging_.c_str());
        staging_.clear();
        return {};
    }

    void discard() override {
        if (staging_.empty()) return;
        for (const Picture& p : pictures_) ::unlink(p.staged.c_str());
        ::rmdir((fs::path(staging_) / ".previous").c_str());
        ::rmdir(staging_.c_str());
        keepOnLeaving(slot_);
        slot_ = -1;
        staging_.clear();
    }

    OutputSummary summary() const override {
        OutputSummary s;
        s.frames = static_cast<uint32_t>(pictures_.size());
        s.files = static_cast<uint32_t>(landed_);
        s.removed = removed_;
        if (landed_ > 0) {
            s.firstFile = pictures_.front().target;
            s.lastFile = pictures_.back().target;
        }
        return s;
    }

protected:
    // The file's bytes for one frame, which lands at path.
    virtual std::string picture(const cv::Mat& binarised, const std::string& path) const = 0;

private:
    struct Picture {
        std::string staged, target;
    };
    // An old picture of the set and where it is kept until the run lands.
    struct Kept {
        std::string target, copy;
        bool moved;  // no longer at target: moved rather than linked
    };

    // Puts the old set back after the first `landed` new pictures went in.
    void restore(const std::vector<Kept>& kept, size_t landed) {
        for (size_t i = 0; i < landed; ++i) {
            const auto old = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) {
                return k.target == pictures_[i].target;
            });
            if (old == kept.end()) ::unlink(pictures_[i].target.c_str());
        }
        // Renamed back over the new picture of its name, or into its free place.
        for (const Kept& k : kept) {
            ::rename(k.copy.c_str(), k.target.c_str());
            // Two links of one file: rename leaves both.
            ::unlink(k.copy.c_str());
        }
        discard();
    }

    OutputFile file_;
    const char* extension_;
    std::string staging_;
    int slot_ = -1;  // staging_'s place among what a process leaving at once removes
    std::vector<Picture> pictures_;
    size_t landed_ = 0;
    uint32_t removed_ = 0;
};

// 1-bit BMPs.
class BmpWriter : public PictureWriter {
public:
    // The cancel flag is not needed, as making a folder never waits for a pipe's reader.
    BmpWriter(OutputFile file, const std::atomic<bool>*) : PictureWriter(std::move(file), "bmp") {}

protected:
    std::string picture(const cv::Mat& binarised, const std::string&) const override {
        const std::vector<uint8_t> bytes = bmpBytes(binarised);
        // The string serves as a byte container here: it keeps its length, so zero bytes in the
        // BMP survive.
        return {bytes.begin(), bytes.end()};
    }
};

// X11 bitmaps, each named after its own file.
class XbmWriter : public PictureWriter {
public:
    XbmWriter(OutputFile file, const std::atomic<bool>*) : PictureWriter(std::move(file), "xbm") {}

protected:
    std::string picture(const cv::Mat& binarised, const std::string& path) const override {
        return xbmText(binarised, cNameFromPath(path));
    }
};

// A file of the run's own that nobody else sees and that vanishes once
// closed: where a stream waits when it cannot go straight to its target.
class Spool {
public:
    ~Spool() { close(); }
    Result<void> open(const fs::path& folder) {
        close();
        fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            // A file system without unnamed files: the usual temporary one.
            std::FILE* f = std::tmpfile();
            fd_ = f ? ::dup(::fileno(f)) : -1;
            if (f) std::fclose(f);
        }
        if (fd_ < 0) return spoolProblem(ProblemCode::SpoolUnmade);
        return {};
    }
    Result<void> write(const std::vector<uint8_t>& bytes) {
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return spoolProblem(ProblemCode::SpoolUnwritable);
            done += static_cast<size_t>(put);
        }
        size_ += bytes.size();
        return {};
    }
    // The spool has no name the user knows: the code says which step failed.
    static Problem spoolProblem(ProblemCode code) {
        Problem problem(code);
        problem.sysError = errno;
        return problem;
    }
    // Up to n bytes from offset into out; false on an error.
    bool read(uint64_t offset, size_t n, std::vector<uint8_t>& out) {
        out.resize(n);
        size_t got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd_, out.data() + got, n - got, static_cast<off_t>(offset + got));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        out.resize(got);
        return got == n;
    }
    uint64_t size() const { return size_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        size_ = 0;
    }

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

// The compressed frame stream, written as it is made. Raw bytes go straight
// into the staged file, and the header's frame count is set there at the
// end. C text states the stream's size before its bytes, and a pipe cannot
// be written over, so for those the stream waits in a spool and is copied
// out at the end. C text gets the decoder beside it, and for a player the
// sketch that plays it.
class StreamWriter : public OutputWriter {
public:
    StreamWriter(OutputFile file, const std::atomic<bool>* cancel)
        : file_(std::move(file)), cancel_(cancel) {}

    Result<void> begin() override {
        if (file_.append) return Problem(ProblemCode::StreamNoAppend, file_.path);
        if (file_.frameWidth > 0xFFFF || file_.frameHeight > 0xFFFF ||
            file_.frameBytes > 0xFFFF || file_.frameBytes == 0) {
            Problem large(ProblemCode::StreamFrameTooLarge, file_.path);
            large.amount = file_.frameBytes;
            large.limit = 0xFFFF;
            return large;
        }
        StreamHead head;
        head.width = static_cast<uint16_t>(file_.frameWidth);
        head.height = static_cast<uint16_t>(file_.frameHeight);
        head.frameBytes = static_cast<uint16_t>(file_.frameBytes);
        head.frameMs = static_cast<uint16_t>(std::min<uint32_t>(file_.frameMs, 0xFFFF));
        head.period = file_.framePeriod;
        head.litOne = file_.litOne;
        head.durations = file_.frameTimes;
        head.version = static_cast<uint8_t>(file_.stream.version);
        parseRuleCode(file_.ruleCode, head.rule);
        encoder_.emplace(head, file_.stream.keyEvery);
        // The sketch decodes a frame while the one before is on the bus. The
        // cost model is an AVR's: the 32-bit boards, at 5 to 15 times its
        // clock, are not cut.
        if (file_.stream.player != PlayerPanel::None && head.version >= 3 &&
            playerBoardInfo(file_.stream.board).measured)
            encoder_->setDecodeBudget(file_.stream.decodeMhz * 1e6);
        if (auto opened = staged_.open(file_.path, false, cancel_, file_.newFilesOnly); !opened)
            return opened;
        spooled_ = file_.cArray.named() || staged_.direct();
        if (!spooled_) return {};
        return spool_.open(fs::path(staged_.tempPath()).parent_path());
    }

    Result<void> frame(const cv::Mat&, const std::vector<uint8_t>& packed, uint32_t,
                       uint32_t durationUs) override {
        if (packed.size() != file_.frameBytes || !encoder_->add(packed.data(), durationUs)) {
            if (encoder_->frames() < kStreamMaxFrames)
                return Problem(ProblemCode::StreamTooLarge, file_.path);
            Problem many(ProblemCode::StreamTooManyFrames, file_.path);
            many.limit = kStreamMaxFrames;
            return many;
        }
        if (file_.maxBytes > 0) taken_.push_back(encoder_->size());
        encoder_->drain(ready_);
        return put();
    }

    Result<void> end() override {
        encoder_->finish(ready_);
        if (auto put = this->put(); !put) return put;
        streamBytes_ = encoder_->size();
        // The limit is on the stream's bytes, what a board's flash holds.
        if (file_.maxBytes > 0 && streamBytes_ > file_.maxBytes) {
            uint32_t fit = 0;
            while (fit < taken_.size() && taken_[fit] <= file_.maxBytes) ++fit;
            over_ = OverLimit{streamBytes_, file_.maxBytes, encoder_->frames(), fit};
            discard();
            Problem over(ProblemCode::StreamOverLimit, file_.path);
            over.amount = streamBytes_;
            over.limit = file_.maxBytes;
            return over;
        }
        const std::array<uint8_t, 2> count = encoder_->frameCountField();
        if (auto counted = spooled_ ? copySpool(count)
                                    : staged_.patch(kStreamCountAt, count.data(), count.size());
            !counted)
            return counted;
        const bool text = streamText(file_);
        // What an earlier run left in a player's folder, or beside the
        // stream, and this one changes, the summary names.
        replaced_.clear();
        const bool player = file_.stream.player != PlayerPanel::None;
        if (player && changesFile(file_.path, staged_.tempPath()))
            replaced_.push_back(file_.path);
        if (text && file_.stream.decoder) {
            if (changes(decoderPath(file_), kGlyphexStreamHeader))
                replaced_.push_back(decoderPath(file_).string());
            if (auto put = beside(decoder_, decoderPath(file_), kGlyphexStreamHeader); !put)
                return put;
        }
        if (text && player) {
            const std::string header = fs::path(file_.path).filename().string();
            const bool qmk = file_.stream.playerKind == PlayerKind::Qmk;
            const std::string code =
                qmk ? qmkModuleSource(file_, header) : playerSketch(file_, header);
            if (changes(sketchPath(file_), code)) replaced_.push_back(sketchPath(file_).string());
            if (auto put = beside(sketch_, sketchPath(file_), code); !put) return put;
            if (qmk) {
                const std::string own = qmkModuleHeader(file_, header);
                if (changes(moduleHeaderPath(file_), own))
                    replaced_.push_back(moduleHeaderPath(file_).string());
                if (auto put = beside(moduleHeader_, moduleHeaderPath(file_), own); !put)
                    return put;
            }
        }
        const LandingTogether together;
        if (auto landed = staged_.land(); !landed) return landed;
        for (StagedFile* extra : {&decoder_, &sketch_, &moduleHeader_}) {
            if (extra->target().empty()) continue;
            if (auto landed = extra->land(); !landed) return landed;
        }
        return {};
    }

    void discard() override {
        staged_.discard();
        spool_.close();
        decoder_.discard();
        sketch_.discard();
        moduleHeader_.discard();
    }

    std::optional<OverLimit> overLimit() const override { return over_; }
    bool readerGone() const override { return staged_.readerGone(); }

    OutputSummary summary() const override {
        OutputSummary s;
        s.frames = encoder_ ? encoder_->frames() : 0;
        s.bytes = staged_.bytesAdded();
        s.rawBytes = uintmax_t{s.frames} * file_.frameBytes;
        s.streamBytes = streamBytes_;
        s.replaced = replaced_;
        return s;
    }

private:
    // The stream's final bytes so far, to the staged file or the spool.
    Result<void> put() {
        Result<void> ok = spooled_ ? spool_.write(ready_) : staged_.write(ready_.data(), ready_.size());
        ready_.clear();
        return ok;
    }

    // The spooled stream to the target, its frame count set: as it is, or as
    // C text a piece at a time.
    Result<void> copySpool(const std::array<uint8_t, 2>& count) {
        const bool text = file_.cArray.named();
        const uint64_t size = spool_.size();
        std::string chunk =
            text ? namedCStreamHead(file_, size, encoder_->frames()) : std::string();
        std::vector<uint8_t> bytes;
        // A multiple of the 16 bytes of a line of text.
        constexpr size_t kPiece = size_t{1} << 16;
        for (uint64_t at = 0; at < size; at += kPiece) {
            if (!spool_.read(at, static_cast<size_t>(std::min<uint64_t>(kPiece, size - at)), bytes))
                return Spool::spoolProblem(ProblemCode::SpoolUnreadable);
            if (at == 0) std::copy(count.begin(), count.end(), bytes.begin() + kStreamCountAt);
            if (text) {
                appendCStreamLines(chunk, bytes.data(), bytes.size());
            } else {
                chunk.assign(bytes.begin(), bytes.end());
            }
            if (auto put = staged_.write(chunk.data(), chunk.size()); !put) return put;
            chunk.clear();
        }
        if (text) chunk = namedCStreamTail(file_);
        spool_.close();
        return staged_.write(chunk.data(), chunk.size());
    }

    Result<void> beside(StagedFile& file, const fs::path& path, const std::string& text) {
        if (auto opened = file.open(path.string(), false, cancel_, file_.newFilesOnly); !opened)
            return opened;
        return file.write(text.data(), text.size());
    }

    OutputFile file_;
    const std::atomic<bool>* cancel_;
    std::optional<StreamEncoder> encoder_;
    StagedFile staged_, decoder_, sketch_, moduleHeader_;
    bool spooled_ = false;
    Spool spool_;
    std::vector<uint8_t> ready_;  // final bytes on their way out
    uintmax_t streamBytes_ = 0;
    std::vector<std::string> replaced_;
    std::vector<uintmax_t> taken_;  // the stream's size after each frame, under a limit
    std::optional<OverLimit> over_;
};

// Each instantiation has the same signature, which lets the table hold plain function pointers.
template <typename Writer>
std::unique_ptr<OutputWriter> make(const OutputFile& file, const std::atomic<bool>* cancel) {
    return std::make_unique<Writer>(file, cancel);
}

struct FormatRow {
    const char* name;
    DataFormat format;
    std::unique_ptr<OutputWriter> (*make)(const OutputFile&, const std::atomic<bool>*);
    bool pictureFiles;  // a file per frame beside the output path
};

constexpr FormatRow kFormats[] = {
    {"bin", DataFormat::Raw, make<RawWriter>, false},
    {"c", DataFormat::CArray, make<CArrayWriter>, false},
    {"bmp", DataFormat::Bmp, make<BmpWriter>, true},
    {"xbm", DataFormat::Xbm, make<XbmWriter>, true},
    {"stream", DataFormat::Stream, make<StreamWriter>, false},
};

}  // namespace

void addOutputFiles(RunFiles& files, const OutputFile& file) {
    switch (file.format) {
        case DataFormat::Bmp:
            files.writesNumberedSet(file.path, "bmp");
            return;
        case DataFormat::Xbm:
            files.writesNumberedSet(file.path, "xbm");
            return;
        case DataFormat::Stream:
            break;
        default:
            files.writes(file.path, FileRole::Output);
            return;
    }
    // A player's folder holds only what this program wrote there, unless asked.
    const bool player = file.stream.player != PlayerPanel::None;
    files.writes(file.path, player ? FileRole::StreamHeader : FileRole::Output, player);
    if (streamText(file) && file.stream.decoder)
        files.writes(decoderPath(file).string(), FileRole::Decoder, true);
    if (streamText(file) && player) files.writes(sketchPath(file).string(), FileRole::Sketch, true);
    if (streamText(file) && player && file.stream.playerKind == PlayerKind::Qmk)
        files.writes(moduleHeaderPath(file).string(), FileRole::Sketch, true);
}

DataFormat dataFormatOf(const std::string& outputType) {
    for (const FormatRow& row : kFormats)
        if (equalsAnyCase(outputType, row.name)) return row.format;
    // An unknown name falls back to Raw, which agrees with writesPictureFiles answering false for
    // it.
    return DataFormat::Raw;
}

bool writesPictureFiles(const std::string& outputType) {
    for (const FormatRow& row : kFormats)
        if (equalsAnyCase(outputType, row.name)) return row.pictureFiles;
    return false;
}

std::vector<std::string> outputTypeNames() {
    std::vector<std::string> names;
    for (const FormatRow& row : kFormats) names.emplace_back(row.name);
    return names;
}

std::unique_ptr<OutputWriter> makeOutputWriter(const OutputFile& file,
                                               const std::atomic<bool>* cancel) {
    for (const FormatRow& row : kFormats)
        if (row.format == file.format) return row.make(file, cancel);
    // Reached only for a format without a row, so the result is never null.
    return make<RawWriter>(file, cancel);
}
