#pragma once
// The C text of LVGL's 1-bit indexed images (CArrayStyle::lvgl): per frame a
// map of the 2-colour palette (index 0 white, index 1 black, each 4 bytes
// B, G, R, A) and the packed rows, and the descriptor LVGL draws from
// (lv_image_dsc_t in LVGL 9, lv_img_dsc_t in LVGL 8), named NAME_0, NAME_1,
// ...; after the last frame, NAME[] points to them all. The descriptors are
// initialised by position, so the text is C and C++ alike (an Arduino sketch
// is C++), and the maps carry LVGL's attributes as its converter writes them.
// Lines end in LF.
#include <cstddef>
#include <cstdint>
#include <string>

#include "types/output_file.h"

// The rule LVGL's I1 rows follow: rows padded to bytes, the leftmost pixel in
// the highest bit.
inline constexpr char kLvglRuleCode[] = "MHBH-LURD-M-N";

std::string lvglHead(const OutputFile& file);
// frameNumber counts from 1; the descriptor is NAME_(frameNumber - 1).
std::string lvglFrame(const OutputFile& file, const uint8_t* bytes, size_t n,
                      uint32_t frameNumber);
std::string lvglTail(const OutputFile& file, uint32_t frameCount);
