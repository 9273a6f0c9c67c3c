#include "core/setting_specs.h"

#include <iterator>

#include "core/settings_text.h"

namespace {

constexpr double kMaxRate = 600.0;

struct Entry {
    Setting id;
    SettingSpec spec;
};

// Rates: a field may also hold 0 (unknown, which Start refuses); below 0.01 fps a
// short clip would turn into billions of repeated frames.
constexpr Entry kSpecs[] = {
    {Setting::SourceRate, {0.01, kMaxRate, 0, 0, 0}},
    {Setting::OutputRate, {0.01, kMaxRate, 30, 30, 0}},
    {Setting::OutWidth, {1, 1920, 380, 128, 1}},
    {Setting::OutHeight, {1, 1080, 240, 64, 1}},
    // The threshold slider moves in hundredths.
    {Setting::Threshold, {1, 256, 128, 128, 0.01}},
    {Setting::StartTime, {0, 4294967295.0, 0, 0, 0.001}},
    {Setting::EndTime, {0, 4294967295.0, 0, 0, 0.001}},
    // The looks: the defaults leave every frame as it was.
    {Setting::HoldBand, {0, 255, 0, 0, 1}},
    {Setting::Brightness, {-255, 255, 0, 0, 0}},
    {Setting::Contrast, {0, 10, 1, 1, 0}},
    {Setting::Gamma, {0.1, 10, 1, 1, 0}},
};

}  // namespace

const SettingSpec& settingSpec(Setting setting) {
    for (const auto& entry : kSpecs)
        if (entry.id == setting) return entry.spec;
    return kSpecs[0].spec;
}

bool withinSpec(const SettingSpec& spec, double value) {
    return value >= spec.min && value <= spec.max;
}

double clampToSpec(const SettingSpec& spec, double value) {
    if (!(value >= spec.min)) return spec.min;
    if (value > spec.max) return spec.max;
    return value;
}

std::string rangeText(const SettingSpec& spec) {
    return shortestText(spec.min) + ".." + shortestText(spec.max);
}
