#pragma once
// How a named C array is written: opt-in, the default C text is the unnamed
// LCDData array.
#include <string>

enum class CLayout { Flat, Frames };

struct CArrayStyle {
    std::string name;                // empty: the plain LCDData text
    CLayout layout = CLayout::Flat;  // Frames: NAME[][FRAME_BYTES], one row per frame
    bool progmem = false;            // AVR flash, guarded so a host compiler takes it
    bool header = false;             // a .h: static arrays in an include guard
    // 8 or 9: every frame an LVGL image of that version's descriptor, its
    // 2-colour palette before the pixels (rows MSB first, as LVGL's I1 is);
    // 0: none.
    int lvgl = 0;

    bool named() const { return !name.empty(); }
};
