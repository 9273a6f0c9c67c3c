#include "encode/player_boards.h"

#include <cstdlib>

namespace {

// The AVR boards' flash and RAM are what Debian's arduino-core-avr gives the
// IDE in boards.txt (upload.maximum_size, upload.maximum_data_size); the
// Pro Micro is a Leonardo's ATmega32U4 with its 4 KB boot loader. The 32-bit
// boards' flash is their cores' default application partition: an
// ESP8266's 1 MB sketch, an ESP32's 1.25 MB, and a Pico's 2 MB less the
// 4 KB sector its core keeps.
//
// The players' code on the AVR boards is measured (tests/player/player_budget.sh
// holds these figures to the build): a Nano is an Uno's chip and core; a Pro
// Micro's core carries USB. On the 32-bit boards it is a reserve: their
// Arduino cores alone take some 250 KB on the ESP8266 and ESP32 and some
// 50 KB on the RP2040.
constexpr PlayerBoardInfo kBoards[] = {
    {PlayerBoard::Uno, "uno", "an Uno", "ATmega328P", 16000000, 32256, 2048, true,
     {10100, 10098, 8434}},
    {PlayerBoard::Nano, "nano", "a Nano", "ATmega328P", 16000000, 30720, 2048, true,
     {10100, 10098, 8434}},
    {PlayerBoard::ProMicro, "pro-micro", "a Pro Micro", "ATmega32U4", 16000000, 28672, 2560,
     true, {13140, 13138, 11540}},
    {PlayerBoard::Mega2560, "mega2560", "a Mega 2560", "ATmega2560", 16000000, 253952, 8192,
     true, {10750, 10748, 9056}},
    {PlayerBoard::Esp8266, "esp8266", "an ESP8266", "ESP8266", 80000000, 1044464, 81920, false,
     {327680, 327680, 327680}},
    {PlayerBoard::Esp32, "esp32", "an ESP32", "ESP32", 240000000, 1310720, 327680, false,
     {393216, 393216, 393216}},
    {PlayerBoard::Rp2040, "rp2040", "an RP2040", "RP2040", 133000000, 2093056, 270336, false,
     {131072, 131072, 131072}},
};

}  // namespace

std::span<const PlayerBoardInfo> playerBoards() { return kBoards; }

const PlayerBoardInfo& playerBoardInfo(PlayerBoard board) {
    for (const PlayerBoardInfo& info : kBoards)
        if (info.board == board) return info;
    std::abort();
}

const char* boardTitleOf(const PlayerBoardInfo& info) {
    for (std::string_view article : {"an ", "a "})
        if (std::string_view(info.calling).starts_with(article))
            return info.calling + article.size();
    return info.calling;
}
