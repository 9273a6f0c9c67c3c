#pragma once
// A millisecond tick that wraps at 32 bits, and a sleep of whole milliseconds.
#include <cstdint>

uint32_t tickMs();
void sleepMs(uint32_t ms);
