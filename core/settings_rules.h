#pragma once
// The window's settings rules over the settings record: the clamps of the rate,
// crop and output fields, the settling of the typed time range, the fit check
// boxes, and whether the settings can start a run. The level sliders and the
// algorithm radios are in core/settings_levels.h. The window reads its controls
// before each rule and writes them after it.
#include <cstdint>
#include <optional>
#include <string>

#include "core/window_settings.h"


// The text a time field shows for a frame at a rate: seconds with three
// decimals. "0.000" when the rate gives no finite time (0, as some sources
// report), since seconds then have no meaning.
std::string secondsText(uint32_t frame, double rate);

// The source rate, a crop or a time field changed: the source rate is held to
// 0 or 0.01..600, the crop's left and top to the frame, its width and height to
// 1..the frame's size. The window then writes and restarts its range timer.
void clampRangeEdits(WindowSettings& s);

// The range timer fired: the typed start and end times become source frames
// at the probed rate, held to the source's frames (the start before the end in
// effect, the end at least one frame after the start), and the time fields show
// the times of those frames. While the fill of the job follows during a run,
// nothing happens while idle. With a probed rate that gives no finite time the
// frames stay as they are and both fields show "0.000".
void settleTimeRange(WindowSettings& s);

// After the user settled a typed range: a start past the source's first frame
// and an end before its last are the user's, and a settings file stores them.
void noteTypedRange(WindowSettings& s);

// An output size or rate field changed: width 1..1920, height 1..1080, rate
// 0 or 0.01..600. The window fills the job during a run, then writes.
void clampOutputEdits(WindowSettings& s);

enum class FitBox { AutoFitInput, FillInput, AutoFitOutput, FillOutput };

// A fit check box was clicked (its new state is in the record): the other box
// of its row is cleared, and the row's fit mode follows. While idle nothing
// else happens; during a run the window fills the job.
void fitBoxClicked(WindowSettings& s, FitBox box);

// Why the settings cannot start a conversion or a preview, or nothing when
// they can. Checks only what the settings decide; the source and output files
// are checked by Start itself.
enum class RunRefusal {
    RateNotAboveZero,  // the fields accept a source or output rate of 0
};
std::optional<RunRefusal> runRefusal(const WindowSettings& s);
