// What choosing a preset does to the settings, for the window (nothing given
// but, from the panel dialog, the mark) and the command line (what its options
// or a settings file gave).
#include "core/presets.h"

#include <gtest/gtest.h>

#include "core/rule_code.h"

namespace {

// A record far from every preset: another rule, size, look and LVGL version.
ConversionSettings chosen(int lvgl) {
    ConversionSettings s;
    setRule(s.params, {MVBH, RDLU, MsbFirst, Reverse});
    s.params.outWidth = 20;
    s.params.outHeight = 10;
    s.params.invert = true;
    s.params.mark = true;
    s.background = StillBackground::Black;
    s.cArray.lvgl = lvgl;
    return s;
}

TEST(Presets, APresetSetsWhatItsRowSaysUnlessGiven) {
    struct Case {
        const char* preset;
        PresetGiven given;
        int lvglBefore;
        // What the settings hold afterwards.
        const char* rule;
        uint32_t width, height;
        bool invert, mark;
        StillBackground background;
        int lvgl;
    };
    const auto unlit = StillBackground::Unlit, black = StillBackground::Black;
    const Case cases[] = {
        // Nothing given: the whole row, and a lit 1 bit inverts.
        {"ssd1306-128x32", {}, 0, "MHBV-LURD-L-N", 128, 32, true, false, unlit, 0},
        {"pcd8544", {}, 0, "MHBV-LURD-L-N", 84, 48, false, false, unlit, 0},
        // LVGL's preset: its version, or the one chosen so far; any other
        // preset's rows are not LVGL's.
        {"lvgl-i1", {}, 0, "MHBH-LURD-M-N", 128, 64, false, false, unlit, 9},
        {"lvgl-i1", {}, 8, "MHBH-LURD-M-N", 128, 64, false, false, unlit, 8},
        {"adafruit-gfx", {}, 9, "MHBH-LURD-M-N", 128, 64, true, false, unlit, 0},
        // Each given setting stays as it was.
        {"ssd1306-128x64", {.rule = true}, 0, "MVBH-RDLU-M-I", 128, 64, true, false, unlit, 0},
        {"pcd8544", {.invert = true}, 0, "MHBV-LURD-L-N", 84, 48, true, false, unlit, 0},
        {"pcd8544", {.size = true}, 0, "MHBV-LURD-L-N", 20, 10, false, false, unlit, 0},
        {"pcd8544", {.mark = true}, 0, "MHBV-LURD-L-N", 84, 48, false, true, unlit, 0},
        {"pcd8544", {.background = true}, 0, "MHBV-LURD-L-N", 84, 48, false, false, black, 0},
        {"adafruit-gfx", {.lvgl = true}, 9, "MHBH-LURD-M-N", 128, 64, true, false, unlit, 9},
        {"lvgl-i1", {.lvgl = true}, 0, "MHBH-LURD-M-N", 128, 64, false, false, unlit, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        const PanelPreset* preset = findPanelPreset(c.preset);
        ASSERT_NE(preset, nullptr);
        ConversionSettings s = chosen(c.lvglBefore);
        applyPreset(s, *preset, c.given);
        EXPECT_EQ(ruleCode(ruleOf(s.params)), c.rule);
        EXPECT_EQ(s.params.outWidth, c.width);
        EXPECT_EQ(s.params.outHeight, c.height);
        EXPECT_EQ(s.params.invert, c.invert);
        EXPECT_EQ(s.params.mark, c.mark);
        EXPECT_EQ(s.background, c.background);
        EXPECT_EQ(s.cArray.lvgl, c.lvgl);
    }
}

// The command line takes a preset as the rows' texts: read back through the
// rows into a record far from every preset, they set what applyPreset sets,
// except that only LVGL's preset touches the LVGL version (its own, where
// the window keeps one chosen before).
TEST(Presets, ThePresetsTextsSetWhatApplyingItSets) {
    for (const PanelPreset& preset : panelPresets()) {
        SCOPED_TRACE(preset.name);
        WindowSettings byTexts;
        static_cast<ConversionSettings&>(byTexts) = chosen(preset.lvgl == 0 ? 8 : 0);
        WindowSettings applied = byTexts;
        for (const auto& [key, text] : presetTexts(preset))
            EXPECT_FALSE(settingRow(key).set(byTexts, text)) << key;
        applyPreset(applied, preset);
        if (preset.lvgl == 0) applied.cArray.lvgl = 8;
        for (const SettingRow& row : settingsSchema())
            EXPECT_EQ(row.get(byTexts), row.get(applied)) << row.key;
    }
}

TEST(Presets, ThePlayersPresetsAreTheOnesItDrives) {
    EXPECT_EQ(playerPresetNames(),
              "ssd1306-128x64, ssd1306-128x32, ssd1309-128x64, sh1106-128x64, sh1106-128x32");
}

}  // namespace
