#pragma once
// What probe prints of a source that opened: text for people, or JSON.
#include <string>

#include "core/source_check.h"

std::string probeText(const ProbeFacts& facts);
std::string probeJson(const ProbeFacts& facts);
