#pragma once
// The modulo rule: how the pixels of a frame are gathered into bytes.
#include <cstdint>
#include <string>

enum ScanMode : int32_t { MHBH = 0, MVBV = 1, MHBV = 2, MVBH = 3 };
enum ScanDirection : int32_t { LURD = 0, RULD = 1, LDRU = 2, RDLU = 3 };
enum BitOrder : int32_t { LsbFirst = 0, MsbFirst = 1 };
enum PixelOrder : int32_t { Forward = 0, Reverse = 1 };

struct ModuloRule {
    int32_t scanMode = MHBH;
    int32_t scanDirection = LURD;
    int32_t bitOrder = LsbFirst;
    int32_t pixelOrder = Forward;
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
