// The settings table: what the front ends and the settings file make from it
// must be whole for every row.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/settings_schema.h"

namespace {

// The record starts where the rows say it does, so a default is written once
// in effect: a row whose default drifts from the record's fails here.
TEST(SettingsSchema, EveryRowsDefaultIsTheRecordsStart) {
    const WindowSettings record;
    for (const SettingRow& row : settingsSchema()) {
        if (row.kind != SettingKind::Number && row.kind != SettingKind::Flag) continue;
        if (row.field.get == nullptr) continue;
        const std::string key = row.key;
        // These are the source's, not the record's.
        if (key == "start" || key == "end" || key == "source-rate" || key == "gray") continue;
        EXPECT_EQ(row.get(record), row.kind == SettingKind::Flag
                                       ? std::string(row.windowDefault != 0 ? "1" : "0")
                                       : [&] {
                                             WindowSettings s;
                                             row.set(s, std::to_string(row.windowDefault));
                                             return row.get(s);
                                         }())
            << key;
    }
}

TEST(SettingsSchema, EveryRowIsWholeForWhatIsMadeOfIt) {
    std::set<std::string> keys, options;
    for (const SettingRow& row : settingsSchema()) {
        const std::string key = row.key;
        EXPECT_TRUE(keys.insert(key).second) << key << " twice";
        EXPECT_NE(std::string(row.help.en), "") << key << ": the command line's help";
        EXPECT_NE(std::string(row.help.zh), "") << key << ": the window's help";
        if (row.cli.option) {
            EXPECT_TRUE(options.insert(row.cli.option).second) << row.cli.option << " twice";
        }
        if (row.kind == SettingKind::Enum) {
            EXPECT_FALSE(row.choices.empty()) << key;
        }
        // A field the window makes needs its label in both languages, and its
        // choices theirs.
        if (row.place != SettingPlace::Own) {
            EXPECT_NE(std::string(row.label.zh), "") << key;
            EXPECT_NE(std::string(row.label.en), "") << key;
            for (const SettingChoice& choice : row.choices)
                EXPECT_NE(std::string(choice.label.en), "") << key << " " << choice.name;
        }
        // What a row writes, it reads back unchanged.
        WindowSettings s;
        const std::string text = row.get(s);
        EXPECT_EQ(row.set(s, text), std::nullopt) << key << " = " << text;
        EXPECT_EQ(row.get(s), text) << key;
    }
}

// Values are refused as the rows' ranges, kinds and choices say, and a
// refusal changes nothing.
TEST(SettingsSchema, RowsRefuseWhatTheirFieldsCannotHold) {
    struct Case {
        const char* key;
        const char* value;
        bool taken;
    };
    const Case cases[] = {
        {"width", "1920", true},        {"width", "1921", false},  {"width", "12.5", false},
        {"rate", "0.01", true},         {"rate", "0", false},      {"rate", "30fps", false},
        {"threshold", "128.25", true},  {"invert", "1", true},     {"invert", "yes", false},
        {"fit", "FILL", true},          {"fit", "cover", false},   {"bar-color", "white", true},
        {"lvgl", "9", true},            {"lvgl", "7", false},      {"name", "frames_1", true},
        {"name", "1frames", false},     {"player-address", "119", true},
        {"player-address", "120", false}, {"max-bytes", "4294967296", true},
        {"max-bytes", "4294967297", false},
    };
    for (const Case& c : cases) {
        WindowSettings s;
        const std::string before = settingRow(c.key).get(s);
        const SettingRefusal refusal = settingRow(c.key).set(s, c.value);
        EXPECT_EQ(!refusal.has_value(), c.taken) << c.key << " = " << c.value;
        if (refusal) {
            EXPECT_EQ(settingRow(c.key).get(s), before) << c.key;
        }
    }
    // The choices' values, not their places, are what the field holds.
    WindowSettings s;
    ASSERT_EQ(settingRow("bar-color").set(s, "white"), std::nullopt);
    EXPECT_EQ(s.params.barLevel, 255);
    ASSERT_EQ(settingRow("lvgl").set(s, "8"), std::nullopt);
    EXPECT_EQ(s.cArray.lvgl, 8);
}

}  // namespace
