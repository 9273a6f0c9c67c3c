#pragma once
// How glyphex-cli's commands that write take the signals that stop them.
// The first SIGINT, SIGTERM or SIGHUP asks the command to stop: it ends every
// wait (for a pipe's reader, for another run's lock), and the run ends as a
// failed one, its output left as it was unless it had already landed. A
// second signal leaves at once, removing everything staged first. SIGPIPE is
// ignored: a write to a pipe whose reader has gone fails, and is said so.
#include <atomic>
#include <cstdint>
#include <string>

// The exit status when the reader of the output (a pipe, stdout) closed it
// before the run's end.
inline constexpr int kExitReaderClosed = 4;

void catchStopSignals();
// The first stop signal that came; 0 while none has.
int stopSignal();
// Set with the first stop signal, for waits and writes to watch.
const std::atomic<bool>& stopAsked();

// What a stopped command did to its output.
enum class StopOutcome {
    NotReplaced,  // discarded: the output is as it was
    Replaced,     // the signal came as the output landed: it holds the run's result
    Direct,       // a device or pipe: what was written to it stays there
};

// Says on stderr why the command stopped and what it left, and returns its
// exit status. who is the message's prefix ("glyphex-cli"); frames is what
// went to a device or pipe.
int reportStop(const char* who, StopOutcome outcome, const std::string& output,
               uint32_t frames = 0);
