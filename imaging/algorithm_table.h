#pragma once
// The binarisation algorithms' table: what each is called, its sliders,
// whether it holds. The steps themselves are in binarise.h.
#include <optional>
#include <string_view>

#include "types/algorithm.h"
#include "types/binarise_algorithm.h"

// The table, indexed by BinariseAlgorithm; an index outside 0..algorithmCount() - 1
// gives the four-direction diffusion, the window's default.
int algorithmCount();
const Algorithm& algorithmOf(BinariseAlgorithm algorithm);
std::optional<BinariseAlgorithm> algorithmNamed(std::string_view name);
