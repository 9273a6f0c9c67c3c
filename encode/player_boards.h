#pragma once
// The boards a player sketch is budgeted for: what each gives a sketch (its
// flash less the boot loader, its RAM, its clock), and what the player's
// own code takes of that flash, which bounds the stream beside it.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "types/stream_style.h"

struct PlayerBoardInfo {
    PlayerBoard board;
    const char* name;     // as --board takes it: "pro-micro"
    const char* calling;  // as a refusal says it: "a Pro Micro"
    const char* chip;     // "ATmega32U4"
    uint32_t clockHz;
    uint32_t sketchFlash;  // the flash a sketch may take: less the boot loader
    uint32_t ram;
    // The 8-bit AVR boards build here with Debian's avr-gcc and Arduino core,
    // so their players' code is measured; the 32-bit boards' is a reserve.
    bool measured;
    // The player sketch's own flash, rounded up to even (a stream of odd
    // length is padded a byte): the SSD1306 and SH1106 over I2C, the
    // SSD1309, the SSD1306 over SPI.
    struct {
        uint32_t i2c, ssd1309, spi;
    } playerCode;
};

std::span<const PlayerBoardInfo> playerBoards();
const PlayerBoardInfo& playerBoardInfo(PlayerBoard board);
// The board as a title names it: its calling less the article ("Uno", "Pro Micro").
const char* boardTitleOf(const PlayerBoardInfo& info);
