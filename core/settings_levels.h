#pragma once
// The algorithm radios and the two level sliders with their text fields.
// Each function does the rule's work on the record; the window reads its
// controls before and writes them after, and then, unless a function says
// otherwise, fills the job while a run is active or binarises the still
// picture again while idle.
#include "core/window_settings.h"

inline constexpr int kGraySliderMin = 1;
inline constexpr int kGraySliderMax = 1600;
inline constexpr int kThresholdSliderMin = 100;
inline constexpr int kThresholdSliderMax = 25600;

enum class LevelSlider { Gray, Threshold };

// An algorithm was chosen (a radio, the looks dialog, or the window starts):
// sets the gray slider's scale and enabled state, moves the sliders to the
// algorithm's start positions and takes both levels from them. An index
// outside the table (no algorithm chosen) only takes the levels from the
// sliders as they stand. The texts show what the sliders' following redraws
// would show.
void selectAlgorithm(WindowSettings& s);

// A slider moved or was drawn; its position is already in the record. Takes the
// level from it and shows it rounded. Returns false, having changed nothing,
// while a level field has the focus: typing must not be overwritten, and the
// window then neither fills the job nor binarises.
bool sliderMoved(WindowSettings& s, LevelSlider slider);

// The text of a level field changed. Only while a level field has the focus
// (else returns false and changes nothing): both levels are taken from the
// numbers at the start of both texts, and the window restarts its level timer.
bool levelTextEdited(WindowSettings& s);

// The level timer fired: the sliders move to the typed levels (clamped to their
// ranges), the levels are taken back from the sliders, the texts show them
// rounded.
void settleLevels(WindowSettings& s);
