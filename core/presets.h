#pragma once
// The panel presets both front ends offer, and what choosing one does to the
// settings: the one place that decides it, from the preset's row; with the
// player sketch that drives some of them, and what of an Uno it leaves.
#include <string>

#include "core/settings_schema.h"
#include "core/window_settings.h"
#include "encode/panel_presets.h"
#include "encode/player_sketch.h"

// What the user set himself, which the preset leaves as it is.
struct PresetGiven {
    bool rule = false;
    bool invert = false;
    bool size = false;
    bool mark = false;
    bool background = false;
    bool lvgl = false;
};

// The preset's rule, size, mark and background into the settings, and invert
// where its 1 bit is lit, each unless given. LVGL's images, unless given: for
// a preset whose rows are LVGL's, the version chosen so far or else the
// preset's; none for any other preset.
void applyPreset(ConversionSettings& s, const PanelPreset& preset, const PresetGiven& given = {});

// What applyPreset sets, as the settings rows' texts by key (rule, invert,
// width, height, mark, background), for a front end that takes its settings
// as texts and fills those its user left out; LVGL's version only for a
// preset whose rows are LVGL's, so another preset leaves it as it was.
SettingTexts presetTexts(const PanelPreset& preset);

// The names of the presets the player sketch drives: "ssd1306-128x64, ...".
std::string playerPresetNames();
