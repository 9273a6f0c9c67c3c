#pragma once
// A compressed stream's frames written back to back, raw, as they are
// decoded: the declared size is checked before the first, so a small file
// cannot make a huge one, and a stop ends a wait for a pipe's reader and the
// writing, between frames. What happened comes back as data; the front end
// words it and decides the exit status.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "types/problem.h"

struct UnpackOutcome {
    enum class Stage {
        Written,     // went through to landing: see landed
        Clash,       // the output is the stream, or another file the command reads
        Unreadable,  // the stream's file cannot be read (or a stop came while reading it)
        NotAStream,  // it holds no compressed stream
        Unopened,    // the output cannot be opened (or a stop came while waiting for it)
        BadStream,   // the stream's own problem, met before or between frames
    } stage = Stage::Written;
    std::optional<Problem> problem;  // Clash, Unopened, BadStream; Written: why it did not land
    uintmax_t written = 0;           // the frames' bytes handed to the output
    bool direct = false;             // the output is a device or pipe: what went there stays
    bool landed = false;             // the output holds every frame
    bool readerGone = false;         // the pipe's reader closed it early
};

// The stream is a .bin's bytes or a C file's first array; more than maxBytes
// of frames is refused before the first is written.
UnpackOutcome unpackStreamFile(const std::string& stream, const std::string& output,
                               uint64_t maxBytes, const std::atomic<bool>& stop);
