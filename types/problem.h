#pragma once
// What went wrong, as data. The core, encode and source folders say a failure
// only as a Problem: a code from the closed list below, the path or value it
// concerns and a few figures; they never word it. The front ends do, each in
// its own language: glyphex-cli's English and exit code (cli/cli_problem.h),
// the window's translated text (ui/problem_texts.h). A function that can fail
// returns a Result<T> (or Result<void>): the value, or the Problem.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "types/file_role.h"

// The fields each code fills besides subject (the path or value) are named
// after it; the others stay 0.
enum class ProblemCode : uint8_t {
    // A file being written (subject: its path).
    System,               // the system refused: sysError
    Stopped,              // a stop came first
    StoppedForReader,     // a stop came while a named pipe waited for its reader
    StoppedForLock,       // a stop came while another run held the append lock
    AlreadyThere,         // the run may only make new files, and this one is there
    LinkLoop,             // a loop of symbolic links
    IsFolder,             // a folder where a file was to go
    NotWritable,          // its user may not write it
    NotOpen,              // written before it was opened
    ReaderClosed,         // the pipe's reader closed it early
    NotPatchable,         // cannot be written over (a pipe, or past what was written)
    NothingToLand,        // landed with nothing staged
    NotWritten,           // the writer handed a path reported failure
    AppendCopy,           // the old content could not be copied for an append: sysError
    SpoolUnmade,          // the stream's temporary file could not be made: sysError
    SpoolUnwritable,      // the stream's temporary file could not be written: sysError
    SpoolUnreadable,      // the stream's temporary file could not be read back: sysError
    FramesOverLimit,      // the frames come to amount bytes, more than limit
    StreamOverLimit,      // the stream comes to amount bytes, more than limit
    StreamNoAppend,       // a compressed stream is not appended to
    StreamFrameTooLarge,  // a frame of amount bytes, more than limit, in a stream
    StreamTooManyFrames,  // more than limit frames in a stream
    StreamTooLarge,       // a stream past 4 GB
    FrameRefused,         // a frame not of the run's size or type, or no rule to pack it by
    // The files of one run, compared before anything is written (subject: the
    // written file's path, role its role; where: the file it is, otherRole its).
    ClashIsRead,        // it is one the run reads
    ClashWrittenTwice,  // it is another the run writes
    ClashNotOurs,       // a file beside the output that this program did not write
    ClashLinkLoop,      // a loop of symbolic links
    // A compressed stream being read (subject: empty; the caller knows the file).
    NotAStream,             // not a stream this version reads
    StreamDeclaresTooMuch,  // declares count frames, amount bytes, more than limit
    StreamTruncated,        // ends at frame at of count
    StreamCorrupt,          // damaged at frame at of count
    StreamPutRefused,       // whoever took the frames stopped taking them
    // A source (subject: its path).
    PictureTooLarge,  // width x height pixels, more than limit
    // A data file read back (subject: its path).
    DataUnreadable,   // cannot be read
    DataNotAFile,     // a folder, device or pipe
    DataTooLarge,     // larger than limit bytes
    DataNoArray,      // C text without a byte array
    DataNoSuchArray,  // C text without the array named by where
};

// Every code, in order: what a table over the closed list walks.
inline constexpr ProblemCode kProblemCodes[] = {
    ProblemCode::System,           ProblemCode::Stopped,
    ProblemCode::StoppedForReader, ProblemCode::StoppedForLock,
    ProblemCode::AlreadyThere,     ProblemCode::LinkLoop,
    ProblemCode::IsFolder,         ProblemCode::NotWritable,
    ProblemCode::NotOpen,          ProblemCode::ReaderClosed,
    ProblemCode::NotPatchable,     ProblemCode::NothingToLand,
    ProblemCode::NotWritten,       ProblemCode::AppendCopy,
    ProblemCode::SpoolUnmade,      ProblemCode::SpoolUnwritable,
    ProblemCode::SpoolUnreadable,  ProblemCode::FramesOverLimit,
    ProblemCode::StreamOverLimit,  ProblemCode::StreamNoAppend,
    ProblemCode::StreamFrameTooLarge, ProblemCode::StreamTooManyFrames,
    ProblemCode::StreamTooLarge,   ProblemCode::FrameRefused,
    ProblemCode::ClashIsRead,      ProblemCode::ClashWrittenTwice,
    ProblemCode::ClashNotOurs,     ProblemCode::ClashLinkLoop,
    ProblemCode::NotAStream,       ProblemCode::StreamDeclaresTooMuch,
    ProblemCode::StreamTruncated,  ProblemCode::StreamCorrupt,
    ProblemCode::StreamPutRefused, ProblemCode::PictureTooLarge,
    ProblemCode::DataUnreadable,   ProblemCode::DataNotAFile,
    ProblemCode::DataTooLarge,     ProblemCode::DataNoArray,
    ProblemCode::DataNoSuchArray,
};

constexpr bool listsEveryCode() {
    for (size_t i = 0; i < std::size(kProblemCodes); ++i)
        if (static_cast<size_t>(kProblemCodes[i]) != i) return false;
    return static_cast<size_t>(ProblemCode::DataNoSuchArray) + 1 == std::size(kProblemCodes);
}
static_assert(listsEveryCode(), "kProblemCodes lists every ProblemCode once, in order");

struct Problem {
    Problem() = default;
    explicit Problem(ProblemCode c, std::string about = {}) : code(c), subject(std::move(about)) {}

    ProblemCode code = ProblemCode::System;
    std::string subject;  // the path or value it concerns
    std::string where;    // the part of subject it concerns (an array's name), if any
    int sysError = 0;     // the errno the system gave, for the codes that say so
    uint64_t amount = 0;  // what it came to: bytes
    uint64_t limit = 0;   // the most allowed
    uint64_t at = 0;      // the frame it was met at (from 0)
    uint64_t count = 0;   // frames in all
    uint32_t width = 0, height = 0;  // a picture's size
    FileRole role = FileRole::Output, otherRole = FileRole::Output;  // what subject and where are

    bool operator==(const Problem&) const = default;
};

// The system's refusal of path, with the errno it gave.
inline Problem systemProblem(std::string path, int error) {
    Problem p(ProblemCode::System, std::move(path));
    p.sysError = error;
    return p;
}

// A value, or the Problem that kept it from being made. Tests true when it
// holds the value.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : held_(std::in_place_index<0>, std::move(value)) {}
    Result(Problem problem) : held_(std::in_place_index<1>, std::move(problem)) {}

    bool ok() const { return held_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& operator*() { return std::get<0>(held_); }
    const T& operator*() const { return std::get<0>(held_); }
    T* operator->() { return &std::get<0>(held_); }
    const T* operator->() const { return &std::get<0>(held_); }
    const Problem& problem() const { return std::get<1>(held_); }

private:
    std::variant<T, Problem> held_;
};

// Done, or the Problem that kept it from being done. `return {};` is done.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Problem problem) : problem_(std::move(problem)) {}

    bool ok() const { return !problem_; }
    explicit operator bool() const { return ok(); }
    const Problem& problem() const { return *problem_; }

private:
    std::optional<Problem> problem_;
};
