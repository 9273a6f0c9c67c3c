#pragma once
// The line under the run buttons: the run's counters as the window has always
// shown them, to the byte ("转换中..." and its figures; the window translates
// only the leading word).
#include <string>

#include "core/run_observer.h"

std::string statusLine(const RunProgress& progress);
