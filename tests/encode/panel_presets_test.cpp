// Each preset's bytes are fed to a small model of the memory the preset names
// (how the controller or library walks its bytes and bits); what the model
// shows must be the frame we packed.
#include "encode/panel_presets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "encode/frame_packer.h"
#include "imaging/binarise.h"
#include "tests/support/art_frame.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Whether the model sets the pixel at (x, y) from the bytes of a W x H frame.
using MemoryModel = std::function<bool(const Bytes&, int W, int H, int x, int y)>;

// 10 x 12: neither side a multiple of 8, so every family pads somewhere.
const cv::Mat& picture() {
    static const cv::Mat f = fixture::frameFromArt({
        "##........",
        "#.#......#",
        "#..#....#.",
        "#...#..#..",
        "#....##...",
        "#.........",
        "#######...",
        "..........",
        ".#.#.#.#.#",
        "#.#.#.#.#.",
        ".........#",
        "########.#",
    });
    return f;
}

// Page memory as a controller fills it in horizontal addressing: each data
// byte goes to (page, column), the column steps on and wraps to the next page;
// bit j of the byte at (page, column) drives row 8 * page + j.
bool pageMemory(const Bytes& data, int W, int H, int x, int y) {
    std::vector<std::vector<uint8_t>> ram((H + 7) / 8, std::vector<uint8_t>(W, 0));
    int page = 0, column = 0;
    for (uint8_t byte : data) {
        ram[page][column] = byte;
        if (++column == W) {
            column = 0;
            ++page;
        }
    }
    return (ram[y / 8][x] >> (y % 8)) & 1;
}

// Adafruit GFX drawBitmap's walk: a row is (w + 7) / 8 bytes, the byte shifts
// left for each pixel and 0x80 decides it. ST7920 GDRAM words and LVGL I1 rows
// read the same way.
bool rowsMsbFirst(const Bytes& data, int W, int, int x, int y) {
    const int byteWidth = (W + 7) / 8;
    uint8_t b = 0;
    for (int i = 0; i <= x; ++i) {
        if (i & 7) {
            b = static_cast<uint8_t>(b << 1);
        } else {
            b = data[y * byteWidth + i / 8];
        }
    }
    return (b & 0x80) != 0;
}

// XBM as u8g2's drawXBM reads it: rows of whole bytes, pixel x in bit x % 8.
bool rowsLsbFirst(const Bytes& data, int W, int, int x, int y) {
    const int byteWidth = (W + 7) / 8;
    return (data[y * byteWidth + x / 8] >> (x % 8)) & 1;
}

Bytes packForPreset(const PanelPreset& preset, const cv::Mat& frame) {
    cv::Mat binarised = frame.clone();
    if (presetInverts(preset)) invertImage(binarised);
    OutputParams p;
    p.outWidth = frame.cols;
    p.outHeight = frame.rows;
    p.scanMode = preset.rule.scanMode;
    p.scanDirection = preset.rule.scanDirection;
    p.bitOrder = preset.rule.bitOrder;
    auto bytes = packFrame(orientFrame(binarised, p.scanDirection), p);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(Bytes{});
}

bool sameRule(const ModuloRule& a, const ModuloRule& b) { return ruleCode(a) == ruleCode(b); }

struct Family {
    const char* name;
    ModuloRule rule;
    MemoryModel model;
};

const Family kFamilies[] = {
    {"pages", {MHBV, LURD, LsbFirst, Forward}, pageMemory},
    {"rows MSB first", {MHBH, LURD, MsbFirst, Forward}, rowsMsbFirst},
    {"rows LSB first", {MHBH, LURD, LsbFirst, Forward}, rowsLsbFirst},
};

// Every preset of the family shows the picture: a set pixel is lit or dark as
// the preset says, and a light pixel of the picture must show light.
void checkFamily(const Family& family) {
    const cv::Mat& frame = picture();
    int presets = 0;
    for (const PanelPreset& preset : panelPresets()) {
        if (!sameRule(preset.rule, family.rule)) continue;
        ++presets;
        const Bytes bytes = packForPreset(preset, frame);
        ASSERT_EQ(bytes.size(), packedSize(frame.cols, frame.rows, preset.rule.scanMode));
        for (int y = 0; y < frame.rows; ++y) {
            for (int x = 0; x < frame.cols; ++x) {
                const bool set = family.model(bytes, frame.cols, frame.rows, x, y);
                const bool showsLight = preset.setBit == SetBit::Lit ? set : !set;
                EXPECT_EQ(showsLight, frame.at<uint8_t>(y, x) != 0)
                    << preset.name << " at " << x << "," << y;
            }
        }
    }
    EXPECT_GT(presets, 0) << family.name;
}

TEST(PanelPresets, PageMemoryShowsThePicture) { checkFamily(kFamilies[0]); }
TEST(PanelPresets, RowsMsbFirstShowThePicture) { checkFamily(kFamilies[1]); }
TEST(PanelPresets, RowsLsbFirstShowThePicture) { checkFamily(kFamilies[2]); }

TEST(PanelPresets, EveryPresetHasAModelledLayout) {
    for (const PanelPreset& preset : panelPresets()) {
        bool modelled = false;
        for (const Family& f : kFamilies) modelled = modelled || sameRule(preset.rule, f.rule);
        EXPECT_TRUE(modelled) << preset.name;
    }
}

// What each part or library is, from its own documentation, chosen by the
// preset's name and never by the preset's rule: the memory it walks, the size
// of the usual panel or buffer, how it shows a 1 bit, the player that drives
// it and the LVGL images its rows are.
struct PartFacts {
    const char* preset;
    MemoryModel memory;
    uint32_t width, height;
    SetBit setBit;
    PlayerPanel player = PlayerPanel::None;
    int lvgl = 0;
};

const PartFacts kParts[] = {
    {"ssd1306-128x64", pageMemory, 128, 64, SetBit::Lit, PlayerPanel::Ssd1306},
    {"ssd1306-128x32", pageMemory, 128, 32, SetBit::Lit, PlayerPanel::Ssd1306},
    {"ssd1309-128x64", pageMemory, 128, 64, SetBit::Lit, PlayerPanel::Ssd1309},
    {"sh1106-128x64", pageMemory, 128, 64, SetBit::Lit, PlayerPanel::Sh1106},
    {"sh1106-128x32", pageMemory, 128, 32, SetBit::Lit, PlayerPanel::Sh1106},
    {"pcd8544", pageMemory, 84, 48, SetBit::Dark},
    {"nokia5110", pageMemory, 84, 48, SetBit::Dark},
    {"st7565-128x64", pageMemory, 128, 64, SetBit::Dark},
    {"st7567-128x64", pageMemory, 128, 64, SetBit::Dark},
    {"st7920-128x64", rowsMsbFirst, 128, 64, SetBit::Dark},
    // u8g2 draws a 1 bit in the draw colour, lit on an OLED.
    {"u8g2-xbm", rowsLsbFirst, 128, 64, SetBit::Lit},
    // X11's XBM: a 1 bit is the foreground, drawn black.
    {"xbm", rowsLsbFirst, 128, 64, SetBit::Dark},
    {"adafruit-gfx", rowsMsbFirst, 128, 64, SetBit::Lit},
    // LVGL's I1 with palette entry 1 black.
    {"lvgl-i1", rowsMsbFirst, 128, 64, SetBit::Dark, PlayerPanel::None, 9},
};

TEST(PanelPresets, EveryPresetMatchesItsPartsOwnFacts) {
    const cv::Mat& frame = picture();
    for (const PanelPreset& preset : panelPresets()) {
        const PartFacts* facts = nullptr;
        for (const PartFacts& part : kParts)
            if (preset.name == std::string(part.preset)) facts = &part;
        ASSERT_NE(facts, nullptr) << preset.name << " has no facts of its own";
        EXPECT_EQ(preset.width, facts->width) << preset.name;
        EXPECT_EQ(preset.height, facts->height) << preset.name;
        EXPECT_EQ(preset.setBit, facts->setBit) << preset.name;
        EXPECT_EQ(preset.player, facts->player) << preset.name;
        EXPECT_EQ(preset.lvgl, facts->lvgl) << preset.name;
        // Frames for a panel are the picture alone, on what the panel leaves dark.
        EXPECT_FALSE(preset.mark) << preset.name;
        EXPECT_EQ(preset.background, StillBackground::Unlit) << preset.name;
        const Bytes bytes = packForPreset(preset, frame);
        int wrong = 0;
        for (int y = 0; y < frame.rows; ++y) {
            for (int x = 0; x < frame.cols; ++x) {
                const bool set = facts->memory(bytes, frame.cols, frame.rows, x, y);
                const bool showsLight = facts->setBit == SetBit::Lit ? set : !set;
                wrong += showsLight != (frame.at<uint8_t>(y, x) != 0);
            }
        }
        EXPECT_EQ(wrong, 0) << preset.name << ": pixels the part shows wrong";
    }
}

TEST(PanelPresets, NamesAndSizes) {
    struct Case {
        const char* name;
        bool found;
        uint32_t frameBytes;  // at the preset's size
        bool inverts;
    };
    const Case cases[] = {
        {"ssd1306-128x64", true, 1024, true}, {"SSD1306-128x32", true, 512, true},
        {"Sh1106-128x64", true, 1024, true},  {"pcd8544", true, 504, false},
        {"NOKIA5110", true, 504, false},      {"st7920-128x64", true, 1024, false},
        {"st7567-128x64", true, 1024, false}, {"adafruit-gfx", true, 1024, true},
        {"u8g2-xbm", true, 1024, true},       {"lvgl-i1", true, 1024, false},
        {"ssd1306", false, 0, false},         {"", false, 0, false},
        {"ssd1306-128x64 ", false, 0, false},
    };
    for (const auto& c : cases) {
        const PanelPreset* p = findPanelPreset(c.name);
        ASSERT_EQ(p != nullptr, c.found) << c.name;
        if (!p) continue;
        EXPECT_EQ(packedSize(p->width, p->height, p->rule.scanMode), c.frameBytes) << c.name;
        EXPECT_EQ(presetInverts(*p), c.inverts) << c.name;
    }
}

TEST(ModuloRule, CodesParseInAnyCase) {
    ModuloRule r;
    ASSERT_TRUE(parseRuleCodeAnyCase("mhbv-lurd-l-n", r));
    EXPECT_EQ(ruleCode(r), "MHBV-LURD-L-N");
    ASSERT_TRUE(parseRuleCodeAnyCase("Mvbh-Rdlu-m-I", r));
    EXPECT_EQ(ruleCode(r), "MVBH-RDLU-M-I");
    for (const char* bad : {"", "mhbv-lurd-l", "mhbv_lurd-l-n", "mhbv-lurd-x-n"})
        EXPECT_FALSE(parseRuleCodeAnyCase(bad, r)) << bad;
}

}  // namespace
