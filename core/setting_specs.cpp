#include "core/setting_specs.h"

#include <iterator>

#include "core/settings_text.h"

namespace {

constexpr double kMaxRate = 600.0;

// Rates: a field may also hold 0 (unknown, which Start refuses); below 0.01 fps a
// short clip would turn into billions of repeated frames.
constexpr SettingSpec kSpecs[] = {
    {Setting::SourceRate, "source-rate", "source frame rate (fps)", 0.01, kMaxRate, 0, 0, 0},
    {Setting::OutputRate, "rate", "output frame rate (fps)", 0.01, kMaxRate, 30, 30, 0},
    {Setting::OutWidth, "width", "output width (px)", 1, 1920, 380, 128, 1},
    {Setting::OutHeight, "height", "output height (px)", 1, 1080, 240, 64, 1},
    // The threshold slider moves in hundredths.
    {Setting::Threshold, "threshold", "threshold", 1, 256, 128, 128, 0.01},
    {Setting::StartTime, "start", "start of the time range (s)", 0, 4294967295.0, 0, 0, 0.001},
    {Setting::EndTime, "end", "end of the time range (s)", 0, 4294967295.0, 0, 0, 0.001},
    // The looks: the defaults leave every frame as it was.
    {Setting::HoldBand, "hold", "held diffusion band in gray levels (0: off)", 0, 255, 0, 0, 1},
    {Setting::Brightness, "brightness", "brightness, gray levels added", -255, 255, 0, 0, 0},
    {Setting::Contrast, "contrast", "contrast, a factor about mid-gray", 0, 10, 1, 1, 0},
    {Setting::Gamma, "gamma", "gamma (above 1 lightens the mid-tones)", 0.1, 10, 1, 1, 0},
};

}  // namespace

const SettingSpec& settingSpec(Setting setting) {
    for (const auto& spec : kSpecs)
        if (spec.id == setting) return spec;
    return kSpecs[0];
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
