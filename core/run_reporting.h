#pragma once
// How the encode thread reports a run through the window: buttons, progress,
// the status line, and the pause between rounds.
#include <cstdint>
#include <optional>
#include <string>

#include "core/convert_job.h"

void prepareWindow(ConvertJob& job);
// Blocks while the run is paused (without spinning); returns when the run
// continues, takes one step, or is stopped.
void pauseBetweenRounds(ConvertJob& job);
void restoreWindow(ConvertJob& job);
// Composes the status line and stores it in job.statusText; returns it too.
std::string formatStatus(ConvertJob& job);

// After a run: the source frame its source ended at, when it gave out before
// the frames its header promised and the range asked for (a cut-off clip, a
// container that counts wrong); nothing when the run got all it wanted.
std::optional<uint32_t> earlySourceEnd(const ConvertJob& job);
