// The start-up bytes of every player preset, on either bus, read as the
// controller reads them and held to its datasheet's values for the panel's
// size: multiplex ratio rows - 1, COM pins 0x02 (sequential) for 32 rows and
// 0x12 (alternative) for 64, the supply each controller needs.
#include "encode/player_sketch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "encode/panel_presets.h"

namespace {

// The bytes between "kInit[] = {" and "};" of a sketch.
std::vector<unsigned> initBytes(const std::string& sketch) {
    std::vector<unsigned> bytes;
    const std::string open = "static const uint8_t kInit[] = {";
    size_t at = sketch.find(open);
    if (at == std::string::npos) return bytes;
    at += open.size();
    const size_t end = sketch.find("};", at);
    while (at < end) {
        const size_t hex = sketch.find("0x", at);
        if (hex == std::string::npos || hex >= end) break;
        bytes.push_back(static_cast<unsigned>(std::stoul(sketch.substr(hex + 2, 2), nullptr, 16)));
        at = hex + 4;
    }
    return bytes;
}

// The commands as the controller parses them: each command byte with the
// arguments it takes (SSD1306, SSD1309 and SH1106 share these codes; 0xAD is
// the SH1106's DC-DC control and the SSD1309's none). Unknown codes take none.
std::multimap<unsigned, std::vector<unsigned>> commands(const std::vector<unsigned>& bytes) {
    const std::map<unsigned, size_t> arguments = {
        {0x81, 1}, {0x8D, 1}, {0x20, 1}, {0x21, 2}, {0x22, 2}, {0xA8, 1}, {0xD3, 1},
        {0xD5, 1}, {0xD9, 1}, {0xDA, 1}, {0xDB, 1}, {0xAD, 1}, {0xA3, 2}};
    std::multimap<unsigned, std::vector<unsigned>> parsed;
    for (size_t i = 0; i < bytes.size();) {
        const unsigned code = bytes[i++];
        const auto takes = arguments.find(code);
        const size_t n = takes == arguments.end() ? 0 : takes->second;
        std::vector<unsigned> args;
        for (size_t k = 0; k < n && i < bytes.size(); ++k) args.push_back(bytes[i++]);
        EXPECT_EQ(args.size(), n) << "command 0x" << std::hex << code << " cut short";
        parsed.emplace(code, args);
    }
    return parsed;
}

std::vector<unsigned> argumentsOf(const std::multimap<unsigned, std::vector<unsigned>>& parsed,
                                  unsigned code) {
    EXPECT_EQ(parsed.count(code), 1u) << "command 0x" << std::hex << code;
    const auto it = parsed.find(code);
    return it == parsed.end() ? std::vector<unsigned>{} : it->second;
}

TEST(PlayerSketch, StartUpBytesOfEveryPlayerPresetAreTheControllersValuesForItsSize) {
    struct Case {
        const char* preset;
        PlayerPanel panel;
        PlayerBus bus;
        unsigned multiplex;  // rows - 1
        unsigned comPins;    // 0x02 for 32 rows, 0x12 for 64
    };
    const Case cases[] = {
        {"ssd1306-128x64", PlayerPanel::Ssd1306, PlayerBus::I2c, 63, 0x12},
        {"ssd1306-128x32", PlayerPanel::Ssd1306, PlayerBus::I2c, 31, 0x02},
        {"ssd1306-128x64", PlayerPanel::Ssd1306, PlayerBus::Spi, 63, 0x12},
        {"ssd1306-128x32", PlayerPanel::Ssd1306, PlayerBus::Spi, 31, 0x02},
        {"sh1106-128x64", PlayerPanel::Sh1106, PlayerBus::I2c, 63, 0x12},
        {"sh1106-128x32", PlayerPanel::Sh1106, PlayerBus::I2c, 31, 0x02},
        {"ssd1309-128x64", PlayerPanel::Ssd1309, PlayerBus::I2c, 63, 0x12},
    };
    // Every preset of a player's controller has its case.
    for (const PanelPreset& preset : panelPresets()) {
        const std::string name = preset.name;
        if (name.rfind("ssd13", 0) != 0 && name.rfind("sh1106", 0) != 0) continue;
        bool found = false;
        for (const Case& c : cases) found = found || name == c.preset;
        EXPECT_TRUE(found) << name << " has no case";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + (c.bus == PlayerBus::Spi ? " spi" : " i2c"));
        const PanelPreset* preset = findPanelPreset(c.preset);
        ASSERT_NE(preset, nullptr);
        OutputFile file;
        file.cArray.name = "clip";
        file.frameWidth = preset->width;
        file.frameHeight = preset->height;
        file.stream.player = c.panel;
        file.stream.playerBus = c.bus;
        const std::vector<unsigned> bytes = initBytes(playerSketch(file, "clip.h"));
        ASSERT_FALSE(bytes.empty());
        // Off while it is set up, on at the end.
        EXPECT_EQ(bytes.front(), 0xAEu);
        EXPECT_EQ(bytes.back(), 0xAFu);
        const auto parsed = commands(bytes);
        EXPECT_EQ(argumentsOf(parsed, 0xA8), std::vector<unsigned>{c.multiplex});
        EXPECT_EQ(argumentsOf(parsed, 0xDA), std::vector<unsigned>{c.comPins});
        EXPECT_EQ(argumentsOf(parsed, 0xD3), std::vector<unsigned>{0x00});  // no offset
        // Column 0 and page 0 top left: segments remapped, COM scanned down.
        EXPECT_EQ(parsed.count(0xA1), 1u);
        EXPECT_EQ(parsed.count(0xC8), 1u);
        EXPECT_EQ(parsed.count(0x40), 1u);  // start line 0
        switch (c.panel) {
            case PlayerPanel::Ssd1306:
                // The charge pump on (the panel has no VCC of its own), page addressing.
                EXPECT_EQ(argumentsOf(parsed, 0x8D), std::vector<unsigned>{0x14});
                EXPECT_EQ(argumentsOf(parsed, 0x20), std::vector<unsigned>{0x02});
                break;
            case PlayerPanel::Sh1106:
                // Its DC-DC converter on; it knows page addressing only.
                EXPECT_EQ(argumentsOf(parsed, 0xAD), std::vector<unsigned>{0x8B});
                EXPECT_EQ(parsed.count(0x20), 0u);
                break;
            default:
                // The SSD1309 has no charge pump: VCC comes from outside.
                EXPECT_EQ(parsed.count(0x8D), 0u);
                EXPECT_EQ(argumentsOf(parsed, 0x20), std::vector<unsigned>{0x02});
                break;
        }
    }
}

}  // namespace
