/*
 * Keeps the first stop signal in two atomics that a running command watches through stopSignal and
 * stopAsked, so it can end in its own time; a second signal exits from inside the handler. Nothing
 * is recorded until catchStopSignals has installed that handler. reportStop reads the recorded
 * number back for its message and the exit status.
 */
#include "cli/cli_signals.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "core/run_files.h"

namespace {

// Lock-free, so a handler may touch them from whichever thread it interrupts.
std::atomic<int> firstSignal{0};
std::atomic<bool> asked{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void onStopSignal(int signal) {
    int none = 0;
    // The exchange succeeds only while firstSignal holds 0, so the recorded number is never
    // overwritten: SIGINT and then SIGTERM leaves 2 in it, while the process exits with 128 + 15 =
    // 143.
    if (firstSignal.compare_exchange_strong(none, signal)) {
        asked = true;
        return;
    }
    removeStagingNow();
    ::_exit(128 + signal);
}

}  // namespace

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

int stopSignal() { return firstSignal.load(); }

const std::atomic<bool>& stopAsked() { return asked; }

int reportStop(const char* who, StopOutcome outcome, const std::string& output, uint32_t frames) {
    const int signal = stopSignal();
    const char* name = sigabbrev_np(signal);
    switch (outcome) {
        case StopOutcome::NotReplaced:
            std::fprintf(stderr, "%s: stopped by SIG%s; the output was not replaced\n", who, name);
            break;
        case StopOutcome::Replaced:
            std::fprintf(stderr, "%s: stopped by SIG%s as the run ended; the output was replaced\n",
                         who, name);
            break;
        case StopOutcome::Direct:
            std::fprintf(stderr, "%s: stopped by SIG%s; %u frames went to %s\n", who, name, frames,
                         output.c_str());
            break;
    }
    return 128 + signal;
}
