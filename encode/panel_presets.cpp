#include "encode/panel_presets.h"

#include "types/ascii_case.h"

namespace {

// The three memory layouts the presets share, as our rules spell them.
//
// Page memory: the bytes of page p (rows 8p..8p+7) run along the columns from
// the left, and bit j of a byte is row 8p + j, LSB on top. Our MHBV scan goes
// down a column within a band of 8 rows, pushing the top row first; with L the
// first pushed pixel lands in bit 0.
constexpr ModuloRule kPages{MHBV, LURD, LsbFirst, Forward};
// Row-major bytes, the leftmost pixel of a byte in its MSB, each row padded to
// whole bytes: MHBH pushes the row's pixels from the left, M puts the first
// one in bit 7.
constexpr ModuloRule kRowsMsb{MHBH, LURD, MsbFirst, Forward};
// Row-major bytes, the leftmost pixel in the LSB (the X bitmap order).
constexpr ModuloRule kRowsLsb{MHBH, LURD, LsbFirst, Forward};

// Each row cites the fact its rule rests on. The player drives the SSD1306,
// SH1106 and SSD1309 over I2C (encode/player_sketch); the LVGL preset writes
// LVGL 9's images unless a version is chosen.
const std::vector<PanelPreset> kPresets = {
    // SSD1306 / SSD1309: GDDRAM in 8 pages; in page (or horizontal) addressing
    // each data byte is one column of 8 rows of the page, D0 the top row. OLED:
    // a 1 bit is a lit pixel.
    {"ssd1306-128x64", kPages, SetBit::Lit, 128, 64, "SSD1306 OLED 128x64, page memory",
     PlayerPanel::Ssd1306},
    {"ssd1306-128x32", kPages, SetBit::Lit, 128, 32, "SSD1306 OLED 128x32, page memory",
     PlayerPanel::Ssd1306},
    {"ssd1309-128x64", kPages, SetBit::Lit, 128, 64, "SSD1309 OLED 128x64, page memory",
     PlayerPanel::Ssd1309},
    // SH1106: the same page layout (D0 on top) in a 132-column RAM; the driver
    // sets the column offset (usually 2), the buffer is the panel's 128
    // columns. OLED: 1 is lit.
    {"sh1106-128x64", kPages, SetBit::Lit, 128, 64, "SH1106 OLED 128x64, page memory",
     PlayerPanel::Sh1106},
    {"sh1106-128x32", kPages, SetBit::Lit, 128, 32, "SH1106 OLED 128x32, page memory",
     PlayerPanel::Sh1106},
    // PCD8544: 6 banks of 84 bytes; with horizontal addressing (V = 0) X runs
    // 0..83 within a bank, each byte a column of 8 rows, D0 on top. LCD in
    // normal display mode: a 1 bit is a dark pixel.
    {"pcd8544", kPages, SetBit::Dark, 84, 48, "PCD8544 / Nokia 5110 LCD 84x48, banks"},
    {"nokia5110", kPages, SetBit::Dark, 84, 48, "Nokia 5110 (PCD8544) LCD 84x48, banks"},
    // ST7565 / ST7567: display RAM in pages of 8 rows, a byte written at the
    // column address is 8 rows of that page, D0 on top (normal COM scan). LCD
    // in normal mode: 1 is dark.
    {"st7565-128x64", kPages, SetBit::Dark, 128, 64, "ST7565 LCD 128x64, page memory"},
    {"st7567-128x64", kPages, SetBit::Dark, 128, 64, "ST7567 LCD 128x64, page memory"},
    // ST7920: graphic RAM in 16-bit words along a row, written high byte first,
    // the word's MSB the leftmost pixel: bytes along rows, MSB first. The
    // driver maps the lower 32 rows to the second half of the GDRAM lines; the
    // buffer is plain rows of 16 bytes. LCD: 1 is dark.
    {"st7920-128x64", kRowsMsb, SetBit::Dark, 128, 64, "ST7920 LCD 128x64, GDRAM rows"},
    // u8g2 drawXBM: rows padded to bytes, the leftmost pixel in bit 0. A 1
    // bit is drawn in the draw colour, lit on an OLED.
    {"u8g2-xbm", kRowsLsb, SetBit::Lit, 128, 64, "u8g2 drawXBM, rows LSB first"},
    // X11's XBM (ImageMagick, GIMP): the same bytes, a 1 bit the foreground,
    // drawn black.
    {"xbm", kRowsLsb, SetBit::Dark, 128, 64, "X11 XBM bitmap, rows LSB first, 1 = black"},
    // Adafruit GFX drawBitmap: rows padded to bytes, bit 7 (0x80) the leftmost
    // pixel. A 1 bit is drawn in the given colour, WHITE (lit) on an OLED.
    {"adafruit-gfx", kRowsMsb, SetBit::Lit, 128, 64, "Adafruit GFX drawBitmap, rows MSB first"},
    // LVGL I1 images: rows padded to bytes, the leftmost pixel in the MSB; a
    // bit picks palette entry 0 or 1. Palette entry 1 is taken to be black,
    // the colour our 1 bit stands for.
    {"lvgl-i1", kRowsMsb, SetBit::Dark, 128, 64, "LVGL 1-bit (I1) image, rows MSB first",
     PlayerPanel::None, 9},
};

}  // namespace

const std::vector<PanelPreset>& panelPresets() { return kPresets; }

const PanelPreset* findPanelPreset(const std::string& name) {
    for (const PanelPreset& preset : kPresets) {
        if (equalsAnyCase(name, preset.name)) return &preset;
    }
    return nullptr;
}
