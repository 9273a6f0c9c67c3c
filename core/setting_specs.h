#pragma once
// One table of the numeric settings a user types: their names, ranges and
// defaults. The window's clamps, the command line's checks and its help text
// read them here, so a limit is written once.
#include <string>

enum class Setting {
    SourceRate,
    OutputRate,
    OutWidth,
    OutHeight,
    Threshold,
    StartTime,
    EndTime,
    HoldBand,
    Brightness,
    Contrast,
    Gamma,
};

struct SettingSpec {
    double min, max;  // the range a value is held to (or refused outside)
    double windowDefault;
    double cliDefault;
    double step;  // the smallest change that counts (0: any)
};

const SettingSpec& settingSpec(Setting setting);

// Whether value lies within the setting's range; false for NaN.
bool withinSpec(const SettingSpec& spec, double value);

// value held to the setting's range; NaN gives the minimum.
double clampToSpec(const SettingSpec& spec, double value);

// "1..1920" and the like, for help texts and messages.
std::string rangeText(const SettingSpec& spec);
