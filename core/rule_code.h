#pragma once
// The settings' modulo rule as both front ends show and take it: its code,
// the bytes a frame packs into, the rule held in the params, and where it
// puts each pixel.
#include <vector>

#include "encode/modulo_rule.h"
#include "types/output_params.h"

inline ModuloRule ruleOf(const OutputParams& p) {
    return {p.scanMode, p.scanDirection, p.bitOrder, p.pixelOrder};
}

inline void setRule(OutputParams& p, const ModuloRule& rule) {
    p.scanMode = rule.scanMode;
    p.scanDirection = rule.scanDirection;
    p.bitOrder = rule.bitOrder;
    p.pixelOrder = rule.pixelOrder;
}

// Where each pixel of a W x H frame lands when packed by a rule: its byte and
// the bit within it (7 the MSB), taken from the packer itself.
struct PixelPlace {
    int byte = -1, bit = -1;
};
std::vector<PixelPlace> pixelPlaces(const ModuloRule& rule, int width, int height);
