#pragma once
// The known name a mistyped one most likely meant, for "did you mean" hints
// on the command line and in settings files alike.
#include <string>
#include <string_view>
#include <vector>

// The edit distance (insertions, deletions, substitutions) between a and b.
size_t editDistance(std::string_view a, std::string_view b);

// The nearest of known within two edits of given (the first of equals), or
// empty when none is that near: farther than two edits is no likely typo.
std::string nearestName(std::string_view given, const std::vector<std::string>& known);
