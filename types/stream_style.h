#pragma once
// How a run writes the compressed frame stream instead of raw frames, and
// what it writes beside a stream in C text: the decoder, a player sketch.
#include <cstdint>

// The panels the player sketch drives.
enum class PlayerPanel { None, Ssd1306, Sh1106, Ssd1309 };
// How the Arduino sketch reaches its panel: I2C (Wire) or hardware SPI.
enum class PlayerBus { I2c, Spi };
// What plays the stream: an Arduino sketch, or a module for a QMK keymap,
// which draws through QMK's own OLED driver.
enum class PlayerKind { Arduino, Qmk };
// How a QMK keyboard holds its panel: as it is, or turned a quarter, whose
// frames are then as tall as the panel is wide.
enum class PlayerLayout { Landscape, Portrait };
// The board a sketch is for, whose flash bounds the stream beside it.
enum class PlayerBoard { Uno, Nano, ProMicro, Mega2560, Esp8266, Esp32, Rp2040 };

struct StreamStyle {
    bool compress = false;
    uint32_t keyEvery = 0;  // a key frame at least every N frames; 0: the first only
    bool decoder = true;    // C text gets glyphex_stream.h beside it
    PlayerPanel player = PlayerPanel::None;  // C text gets a sketch folder's .ino
    uint8_t playerAddress = 0x3C;            // the panel's 7-bit I2C address
    PlayerBus playerBus = PlayerBus::I2c;
    PlayerKind playerKind = PlayerKind::Arduino;
    PlayerLayout playerLayout = PlayerLayout::Landscape;
    PlayerBoard board = PlayerBoard::Uno;
    // 3: pixels coded in context (smaller); 2: byte tokens (about a tenth of
    // the decoding work on a small MCU).
    uint32_t version = 3;
    // With a player and version 3: the board's clock in MHz at which every
    // frame's decoding is kept within its time beside the bus (0: no budget).
    uint32_t decodeMhz = 16;
};
