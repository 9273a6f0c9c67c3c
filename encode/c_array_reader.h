#pragma once
// Reads the byte arrays of a C text back: ours (LCDData or named, flat or one
// row per frame) or any array initialised with hex bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CArrayData {
    std::string name;
    std::vector<uint8_t> bytes;
    std::optional<uint32_t> frameMs;        // NAME_FRAME_MS when the text states it
    std::optional<uint32_t> width, height;  // NAME_WIDTH, NAME_HEIGHT likewise
    std::string ruleCode;  // from our head comment "/* NAME: ..., rule CODE"; empty if none
};

// Every array in the text, in order. Comments and preprocessor lines are
// skipped; values are hex (0x..) or decimal numbers of 0..255. An array with a
// value outside a byte, or no values, is left out.
std::vector<CArrayData> readCArrays(const std::string& text);
