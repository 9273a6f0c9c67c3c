#pragma once
// How a run reports through its observer: its start, its counters, the pause
// between rounds, and what its end says about the source.
#include <cstdint>
#include <functional>
#include <optional>

#include "core/convert_job.h"
#include "core/window_settings.h"

RunStart startOf(const RunSpec& spec, const ConvertJob& job);
RunProgress progressOf(const ConvertJob& job);

// Blocks while the run is paused (without spinning); returns when the run
// continues, takes one step, or is stopped. beforeHold runs each time the run
// is about to hold, before the observer hears of it.
void pauseBetweenRounds(ConvertJob& job, const std::function<void()>& beforeHold = {});

// How many frames the run will write, when the source says how long it is;
// 0 when it does not.
uint32_t expectedOutputs(const WindowSettings& s);

// What would fit under a limit the output went over: the first frames, a
// range that ends after them, or (the data growing about evenly with the
// frames) the whole range at a lower rate.
struct OverLimitFit {
    double seconds = 0;         // the frames that fit at the rate, to the millisecond
    double end = 0;             // start plus those, cut to the millisecond: where a range would end
    double wholeRangeRate = 0;  // the rate the whole range about fits at, cut to hundredths
    bool playerBudget = false;  // the limit is what an Uno's flash leaves the player
};
OverLimitFit overLimitFit(const OverLimit& over, double rate, double startSeconds,
                          const StreamStyle& stream);

// After a run: the source frame its source ended at, when it gave out before
// the frames its header states and the range asked for (a cut-off clip, a
// container that counts wrong); nothing when the run got all it wanted, or
// when the count is only the duration times the rate (it counts frames an
// unevenly spaced clip never had) or the start was found by its time.
std::optional<uint32_t> earlySourceEnd(const ConvertJob& job);
