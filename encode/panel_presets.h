#pragma once
// Named presets for common panel controllers and drawing libraries: the modulo
// rule their frame memory wants, whether a 1 bit shows lit or dark, the size
// such a panel usually has, and what else a run for it takes (the mark, what
// a transparent picture lies on, LVGL's images, the player that drives it).
// core/presets applies a row to the settings.
#include <cstdint>
#include <string>
#include <vector>

#include "encode/modulo_rule.h"
#include "types/still_background.h"
#include "types/stream_style.h"

// How a set bit shows on the panel. Our packer writes a dark pixel as 1, so a
// panel (or library call) that lights a 1 bit needs the frames inverted.
enum class SetBit { Dark, Lit };

struct PanelPreset {
    const char* name;  // lower case; looked up in any ASCII case
    ModuloRule rule;
    SetBit setBit;
    uint32_t width, height;  // the typical panel or buffer size
    const char* what;        // one line for the listing
    PlayerPanel player = PlayerPanel::None;  // the player sketch drives it
    int lvgl = 0;  // the LVGL version whose images its rows are, where the output is C; 0: none
    bool mark = false;  // frames for a panel are the picture alone
    // What the panel leaves dark, so a transparent picture does not light it.
    StillBackground background = StillBackground::Unlit;
};

const std::vector<PanelPreset>& panelPresets();

// The preset of that name in any ASCII case, or nullptr.
const PanelPreset* findPanelPreset(const std::string& name);

// Whether frames for this preset are inverted before packing.
inline bool presetInverts(const PanelPreset& preset) { return preset.setBit == SetBit::Lit; }
