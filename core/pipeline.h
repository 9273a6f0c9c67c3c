#pragma once
// The three threads that carry a run. The window (or the command line) starts
// decodeThread on a thread of its own; it starts the other two, and returns
// when all three have ended and its observer has taken the run's end.
#include "core/convert_job.h"

struct RunTiming {
    uint32_t firstPassMs = 300;  // the window's pause before the first frame
};

void decodeThread(ConvertJob& job, RunTiming timing = {});
