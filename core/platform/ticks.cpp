/*
 * Millisecond ticks from the steady clock; unsigned subtraction spans a wrap: 4 - 4294967290 gives
 * 10.
 */
#include "core/platform/ticks.h"

#include <chrono>
#include <thread>

uint32_t tickMs() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(ms);  // wraps like a 32-bit tick counter
}

void sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
