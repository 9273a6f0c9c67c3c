#include "core/settings_levels.h"

#include "imaging/binarise.h"

#include <cmath>

#include "core/settings_text.h"

namespace {

// The position a slider takes for a level: trunc(scale x level x 10), clamped
// to the slider's range. The clamp is made on the double, so a huge, infinite
// or NaN level (typed as "1e400" or "nan") lands on an end of the range
// instead of overflowing the conversion to int.
int positionFor(double level, double scale, int low, int high) {
    const double p = std::trunc(scale * level * 10);
    if (!(p >= low)) return low;
    if (p > high) return high;
    return static_cast<int>(p);
}

double levelAt(int position, double scale) { return position / scale / 10; }

}  // namespace

void selectAlgorithm(WindowSettings& s) {
    const int index = static_cast<int>(s.algorithm);
    if (index >= 0 && index < algorithmCount()) {
        const Algorithm& info = algorithmOf(s.algorithm);
        s.thresholdScale = 10;
        s.thresholdSliderPos = 12800;
        s.grayEnabled = info.grayScale != 0;
        if (info.grayScale != 0) {
            s.grayScale = info.grayScale;
            s.graySliderPos = info.grayPosOnSelect;
        }
    }
    s.params.threshold = levelAt(s.thresholdSliderPos, s.thresholdScale);
    s.params.grayLevel = levelAt(s.graySliderPos, s.grayScale);
    sliderMoved(s, LevelSlider::Gray);
    sliderMoved(s, LevelSlider::Threshold);
}

bool sliderMoved(WindowSettings& s, LevelSlider slider) {
    if (s.levelEditFocused) return false;
    if (slider == LevelSlider::Gray) {
        s.params.grayLevel = levelAt(s.graySliderPos, s.grayScale);
        s.grayText = fixedText(s.params.grayLevel, 0);
    } else {
        s.params.threshold = levelAt(s.thresholdSliderPos, s.thresholdScale);
        s.thresholdText = fixedText(s.params.threshold, 0);
    }
    return true;
}

bool levelTextEdited(WindowSettings& s) {
    if (!s.levelEditFocused) return false;
    s.params.grayLevel = leadingNumber(s.grayText);
    s.params.threshold = leadingNumber(s.thresholdText);
    return true;
}

void settleLevels(WindowSettings& s) {
    s.graySliderPos = positionFor(s.params.grayLevel, s.grayScale, kGraySliderMin, kGraySliderMax);
    s.params.grayLevel = levelAt(s.graySliderPos, s.grayScale);
    s.grayText = fixedText(s.params.grayLevel, 0);
    s.thresholdSliderPos =
        positionFor(s.params.threshold, s.thresholdScale, kThresholdSliderMin, kThresholdSliderMax);
    s.params.threshold = levelAt(s.thresholdSliderPos, s.thresholdScale);
    s.thresholdText = fixedText(s.params.threshold, 0);
}
