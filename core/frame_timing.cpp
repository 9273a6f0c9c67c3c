#include "core/frame_timing.h"

#include "types/rate.h"

#include <cmath>
#include <limits>

namespace {

constexpr int32_t kMaxWhole = std::numeric_limits<int32_t>::max();

// Exact comparison, except that a rate that is not a number matches another
// one: otherwise every decision with such a rate would start afresh and return
// "produce", and the current input frame would never let go.
bool sameRate(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The count a field accounted for, plus one, in the wrap-around arithmetic of
// the 32-bit counts.
uint32_t next(int32_t accounted) { return static_cast<uint32_t>(accounted) + 1u; }

void initialise(RateState& st, uint32_t inputCount, uint32_t outputCount, double sourceRate,
                double outputRate) {
    st.savedSourceRate = sourceRate;
    st.savedOutputRate = outputRate;
    st.lastInput = static_cast<int32_t>(inputCount);
    st.lastOutput = static_cast<int32_t>(outputCount);
    // A pair without a finite positive ratio runs as equal rates: one output
    // frame per input frame, and no division by zero.
    double ratio = 1.0;
    st.repeating = true;
    if (usableRate(sourceRate) && usableRate(outputRate)) {
        st.repeating = outputRate >= sourceRate;
        ratio = st.repeating ? outputRate / sourceRate : sourceRate / outputRate;
    }
    // n is a 32-bit whole number; a ratio beyond it (or one that overflowed)
    // is held at the largest n rather than converted out of range.
    int32_t n = kMaxWhole;
    double fraction = 0.0;
    if (ratio < static_cast<double>(kMaxWhole)) {
        n = static_cast<int32_t>(ratio);
        fraction = ratio - n;
    }
    st.counter = st.repeating ? 0 : n - 1;
    st.limit = n - 1;
    st.fraction = fraction;
    st.accumulator = 0.0;
}

// One frame's share of the fractional part: the balance moves by one, and by
// one more whenever the gathered fractions make up a whole frame.
int32_t takeFraction(const RateState& st, int32_t balance, double& accumulator) {
    accumulator = st.accumulator + st.fraction;
    --balance;
    if (accumulator >= 1.0) {
        accumulator -= 1.0;
        --balance;
    }
    return balance;
}

}  // namespace

bool needNextInput(RateState& st, uint32_t inputCount, uint32_t outputCount, double sourceRate,
                   double outputRate, bool peek) {
    const bool ratesChanged =
        !sameRate(sourceRate, st.savedSourceRate) || !sameRate(outputRate, st.savedOutputRate);
    if (peek && ratesChanged) {
        // The next real decision with these rates starts afresh and produces, so
        // that is the prediction; announcing a skip here would contradict it.
        return false;
    }
    if (!peek && ((inputCount == 1 && outputCount == 0) || ratesChanged)) {
        initialise(st, inputCount, outputCount, sourceRate, outputRate);
        return false;
    }

    // Repeating, output frames build the balance up and input frames pay it
    // down; dropping, the other way round. The leading count is accounted first.
    const uint32_t lead = st.repeating ? outputCount : inputCount;
    const uint32_t lag = st.repeating ? inputCount : outputCount;
    int32_t& lastLead = st.repeating ? st.lastOutput : st.lastInput;
    int32_t& lastLag = st.repeating ? st.lastInput : st.lastOutput;
    int32_t balance = st.counter;
    double accumulator = st.accumulator;
    if (lead == next(lastLead)) {
        ++balance;
        if (!peek) lastLead = static_cast<int32_t>(lead);
    }
    if (lag == next(lastLag)) {
        balance = takeFraction(st, balance, accumulator);
        if (!peek) lastLag = static_cast<int32_t>(lag);
    }
    const bool balanced = balance >= st.limit;
    if (balanced) balance = 0;
    // Repeating: a full balance means the input is used up. Dropping: it means
    // this input is the one to produce from.
    const bool result = st.repeating == balanced;
    if (!peek) {
        st.counter = balance;
        st.accumulator = accumulator;
    }
    return result;
}

RateForecast::RateForecast(double sourceRate, double outputRate)
    : sourceRate_(sourceRate), outputRate_(outputRate) {}

bool RateForecast::yields(uint32_t input) {
    if (input == 0) return true;
    while (yields_.size() < input) {
        const uint32_t n = static_cast<uint32_t>(yields_.size()) + 1;
        bool any = false;
        // As the process stage asks: before each frame, and after it.
        while (!needNextInput(state_, n, outputs_, sourceRate_, outputRate_, false)) {
            any = true;
            ++outputs_;
            if (needNextInput(state_, n, outputs_, sourceRate_, outputRate_, false)) break;
        }
        yields_.push_back(any);
    }
    return yields_[input - 1];
}

double seekPositionMs(uint32_t startFrame, double captureRate) {
    if (!usableRate(captureRate)) return 0.0;
    // 64 bits: beyond 4294967 frames a 32-bit product would wrap and seek to
    // a wrong place.
    return static_cast<double>(uint64_t{startFrame} * 1000u) / captureRate;
}

bool rangeEnded(uint32_t startOut, uint32_t outputCount, uint32_t endOut, bool open) {
    return !open && uint64_t{startOut} + outputCount >= endOut;
}

uint32_t previewIntervalMs(double outputRate) {
    if (!usableRate(outputRate)) return 0;
    const double interval = 1000.0 / (outputRate * 1.406);
    if (interval >= static_cast<double>(std::numeric_limits<uint32_t>::max())) {
        return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(interval);
}
