#pragma once
// How a run reports through its observer: its start, its counters, the pause
// between rounds, and what its end says about the source.
#include <cstdint>
#include <functional>
#include <optional>

#include "core/convert_job.h"

RunStart startOf(const RunSpec& spec, const ConvertJob& job);
RunProgress progressOf(const ConvertJob& job);

// Blocks while the run is paused (without spinning); returns when the run
// continues, takes one step, or is stopped. beforeHold runs each time the run
// is about to hold, before the observer hears of it.
void pauseBetweenRounds(ConvertJob& job, const std::function<void()>& beforeHold = {});

// After a run: the source frame its source ended at, when it gave out before
// the frames its header states and the range asked for (a cut-off clip, a
// container that counts wrong); nothing when the run got all it wanted, or
// when the count is only the duration times the rate (it counts frames an
// unevenly spaced clip never had) or the start was found by its time.
std::optional<uint32_t> earlySourceEnd(const ConvertJob& job);
