/*
 * Copies a panel preset's row into the settings field by field, skipping what the caller marks as
 * given. The text form reuses that path: it applies the preset to fresh settings and reads the
 * result back through the schema rows, so both forms agree.
 */
#include "core/presets.h"

#include "core/rule_code.h"

void applyPreset(ConversionSettings& s, const PanelPreset& preset, const PresetGiven& given) {
    if (!given.rule) setRule(s.params, preset.rule);
    if (!given.invert) s.params.invert = presetInverts(preset);
    if (!given.size) {
        s.params.outWidth = preset.width;
        s.params.outHeight = preset.height;
    }
    if (!given.mark) s.params.mark = preset.mark;
    if (!given.background) s.background = preset.background;
    // With a preset version of 9, settings at 8 keep 8 and settings at 0 take 9.
    if (!given.lvgl)
        s.cArray.lvgl = preset.lvgl == 0 ? 0 : s.cArray.lvgl != 0 ? s.cArray.lvgl : preset.lvgl;
}

SettingTexts presetTexts(const PanelPreset& preset) {
    WindowSettings s;
    applyPreset(s, preset);
    SettingTexts texts;
    for (const char* key : {"rule", "invert", "width", "height", "mark", "background"})
        texts.emplace_back(key, settingRow(key).get(s));
    if (preset.lvgl != 0) texts.emplace_back("lvgl", settingRow("lvgl").get(s));
    return texts;
}

std::string playerPresetNames() {
    std::string names;
    for (const PanelPreset& p : panelPresets())
        if (p.player != PlayerPanel::None)
            names += (names.empty() ? "" : ", ") + std::string(p.name);
    return names;
}
