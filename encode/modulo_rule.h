#pragma once
// The modulo rule: how the pixels of a frame are gathered into bytes.
#include <cstdint>
#include <string>

#include "types/rule_fields.h"

struct ModuloRule {
    ScanMode scanMode = MHBH;
    ScanDirection scanDirection = LURD;
    BitOrder bitOrder = LsbFirst;
    PixelOrder pixelOrder = Forward;
};

// "MHBH-LURD-L-N" and the like. Values outside their range read as the first
// value of their field, as the rules dialog never produces them.
std::string ruleCode(const ModuloRule& rule);

// Parses a rule code; nullopt-like false when the text is not one.
bool parseRuleCode(const std::string& code, ModuloRule& rule);

// The same in any ASCII case, as people type codes on a command line.
bool parseRuleCodeAnyCase(const std::string& code, ModuloRule& rule);

// Byte count of one packed frame: the side the bytes run along is rounded up to
// a multiple of 8, in unsigned 32-bit arithmetic.
uint32_t packedSize(uint32_t width, uint32_t height, int32_t scanMode);
