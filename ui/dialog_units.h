#pragma once

// Dialog units to pixels: the window's layout is given in dialog units, 1.75
// pixels each at the font the dialogs use.
inline constexpr double kPixelsPerUnit = 1.75;
constexpr int px(double units) { return static_cast<int>(units * kPixelsPerUnit + 0.5); }
