#pragma once
// The players of a compressed stream in C text, each in a loop at the clip's
// frame rate, sending the panel only the bytes each frame changed: the
// Arduino sketch for an OLED (SSD1306, SH1106, SSD1309) over I2C, or an
// SSD1306 over hardware SPI, which needs only the Arduino core and Wire or SPI,
// so the same text builds for AVR, ESP32, ESP8266 and RP2040; and the module
// for a QMK keymap, which draws into QMK's OLED driver's buffer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "encode/player_boards.h"
#include "types/output_file.h"

// The sketch for the stream file describes (its name, size, frame bytes and
// file.stream's panel and address); streamHeader is the name the sketch
// includes the stream's header by.
std::string playerSketch(const OutputFile& file, const std::string& streamHeader);

// The QMK module: glyphex_anim.c, which includes the stream's header by
// streamHeader, and glyphex_anim.h. Landscape or portrait by the frames'
// shape: a portrait frame is the driver's buffer turned a quarter.
std::string qmkModuleSource(const OutputFile& file, const std::string& streamHeader);
std::string qmkModuleHeader(const OutputFile& file, const std::string& streamHeader);
inline constexpr char kQmkModuleSource[] = "glyphex_anim.c";
inline constexpr char kQmkModuleHeader[] = "glyphex_anim.h";

// The flash the sketch for a panel on a bus takes beside its stream on a
// board. For the AVR boards, as avr-size measures the sketch built as the
// IDE builds it with Debian's avr-gcc and Arduino core (text and data) less
// the stream's bytes; tests/player/player_budget.sh rebuilds it and holds
// these to it. The 32-bit boards cannot be built here: theirs is a reserve
// for their cores and the player, well above what such a sketch takes.
uint32_t playerCodeBytes(PlayerPanel panel, PlayerBus bus = PlayerBus::I2c,
                         PlayerBoard board = PlayerBoard::Uno);
// avr-gcc's largest object: an AVR sketch's stream is one array, whatever
// the flash (and pgm_read_byte reaches the lowest 64 KB alone).
inline constexpr uint32_t kAvrLargestArray = 32767;
// What is left of a board's flash for the stream a sketch plays.
uint32_t playerStreamBudget(PlayerPanel panel, PlayerBus bus = PlayerBus::I2c,
                            PlayerBoard board = PlayerBoard::Uno);
// The budget the board gives the stream's player, whichever front end writes
// it and whatever the output; none without an Arduino sketch (a QMK
// keyboard's build knows what its firmware leaves).
std::optional<uint32_t> playerBudgetOf(const StreamStyle& stream);
// maxBytes (0: no limit) bounded by that budget.
uint64_t boundedByPlayer(uint64_t maxBytes, const StreamStyle& stream);

// The panel's name as the sketch's comment and the refusals name it.
const char* playerPanelName(PlayerPanel panel);

// The names a sketch's text declares at file scope (its statics, setup and
// loop, its macros): a stream's array may not take them.
std::vector<std::string> playerSketchFileScopeNames(const std::string& sketch);
// Those of every player (the sketch on either bus, the QMK module) and the
// names of QMK's the module takes beside its oled_ ones, sorted.
std::vector<std::string> playerFileScopeNames();

// The sketch's name: the name of the folder dir, whatever its spelling
// ("." included), which the IDE wants the .ino to carry.
std::string playerSketchName(const std::string& dir);
// Why the IDE would not open a sketch of that name; empty when it would.
std::string playerSketchNameProblem(const std::string& name);
