#pragma once
// Reads the byte arrays of a C text back: ours (LCDData or named, flat or one
// row per frame) or any array initialised with integer constants.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encode/c_scanner.h"

struct CArrayData {
    std::string name;
    std::vector<uint8_t> bytes;
    std::optional<uint32_t> frameMs;        // NAME_FRAME_MS when the text states it
    std::optional<uint32_t> width, height;  // NAME_WIDTH, NAME_HEIGHT likewise
    std::optional<uint32_t> frameBytes;     // NAME_FRAME_BYTES likewise
    std::string ruleCode;  // from our head comment "/* NAME: ..., rule CODE"; empty if none
    std::optional<bool> litOne;  // from the same comment: "1 bits lit" or "1 bits dark"
};

// Every array in the text, in order. Comments and preprocessor lines are
// skipped; values are C integer constants (decimal, octal or hex, with u/l
// suffixes) of 0..255. An array with anything else among its values, or with
// no values, is left out; so is one whose name or a value runs past
// kCTokenLimit characters. Time and memory grow linearly with the text.
std::vector<CArrayData> readCArrays(std::string_view text);

struct CArrayRead {
    std::optional<CArrayData> array;
    bool otherArrays = false;  // not found by its name, but the text holds arrays
};

// The array named name (the first of them), or the first array when name is
// empty, with what the text states about it, read as readCArrays reads it.
// The text is read a piece at a time (twice for the first array, so the
// source must rewind): memory grows with that array's bytes alone, however
// long the text or many its arrays.
CArrayRead readCArray(CTextSource& source, const std::string& name);
