#pragma once
// Repeating or dropping input frames to reach the output rate, the time range
// of a run, and the pacing of previews.
#include <cstdint>
#include <vector>

// The rate conversion's memory between two decisions. One run owns one; it
// starts afresh at the run's first decision and whenever a rate changes.
struct RateState {
    double savedSourceRate = 0.0;  // the rates the state was set up for
    double savedOutputRate = 0.0;
    int32_t lastInput = 0;     // the input count last accounted for
    int32_t lastOutput = 0;    // the output count last accounted for
    bool repeating = false;    // output rate >= source rate: inputs are repeated
    int32_t counter = 0;       // the balance of the leading count over the lagging one
    int32_t limit = 0;         // the balance that ends an input (n - 1 for a ratio n.f)
    double fraction = 0.0;     // f, the ratio's fractional part
    double accumulator = 0.0;  // fractions gathered so far, below one frame
};

// True: the current input frame yields no further output frame, take the next.
// False: produce an output frame from the current input. A peek predicts the
// answer without changing the state.
bool needNextInput(RateState& state, uint32_t inputCount, uint32_t outputCount, double sourceRate,
                   double outputRate, bool peek);

// Which inputs the rate conversion makes a frame from, told before they are
// read, for rates that stay as they are: the process stage's own decisions
// (needNextInput, asked as it asks it), made ahead. Used only when the output
// rate is below the source's, where an input yields one frame or none.
class RateForecast {
public:
    RateForecast(double sourceRate, double outputRate);
    // Whether input n (from 1) yields a frame; asked in any order.
    bool yields(uint32_t input);

private:
    RateState state_;
    const double sourceRate_, outputRate_;
    uint32_t outputs_ = 0;
    std::vector<bool> yields_;  // of inputs 1 .. size
};

// Where the decode thread seeks before its first read, in milliseconds.
double seekPositionMs(uint32_t startFrame, double captureRate);

// The end test, made after every output frame: the range startOut .. endOut - 1
// is done once startOut + outputCount reaches or passes endOut (without 32-bit
// wrap). An open range never ends here.
bool rangeEnded(uint32_t startOut, uint32_t outputCount, uint32_t endOut, bool open);

// Minimum spacing of published preview frames, in milliseconds.
uint32_t previewIntervalMs(double outputRate);
