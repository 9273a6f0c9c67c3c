#pragma once
#include "core/convert_job.h"
#include "core/window_settings.h"

// Copies the window's settings into the job. Takes over a pending selection or
// pan of the source pane (clearing it and writing the new crop back into the
// settings). Never touches the run's flags, counters, mode or status text.
// The gray a picture's transparent pixels lie on, for frames inverted or not.
uint8_t stillBackgroundLevel(StillBackground background, bool invert);

void fillJob(WindowSettings& window, ConvertJob& job);

struct OutputRange {
    uint32_t startOut;
    uint32_t endOut;
    // No end: the run ends with the source. Set for the "no end" frame, for rates
    // that give no range, and for an end past 32 bits of output frames.
    bool open;
};
// The time range in output frames (the low 32 bits of each end). A rate of 0 or
// one that is not finite gives {0, 4294967295, open}.
OutputRange outputRange(uint32_t startFrame, uint32_t endFrame, double sourceRate,
                        double outputRate);
