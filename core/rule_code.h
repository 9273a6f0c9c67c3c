#pragma once
// The settings' modulo rule as both front ends show and take it: its code,
// the bytes a frame packs into, and the rule held in the params.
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
