#pragma once
// What probe prints of a source that opened: text for people, or JSON.
#include <string>

#include "source/probe.h"

// The probe's figures plus what the source is beyond them.
struct ProbeFacts {
    SourceProbe probe;
    bool still = false;  // a single picture, not a clip
    std::string codec;   // the container's four characters; empty when not given
};

ProbeFacts probeFacts(const std::string& path, SourceProbe probe);
std::string probeText(const ProbeFacts& facts);
std::string probeJson(const ProbeFacts& facts);
