#pragma once
// The packer run backwards: the bytes of one frame back into a two-level
// picture (0 for a 1 bit, 255 for a 0 bit), for checking a file without a panel.
#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>

#include "encode/modulo_rule.h"

// bytes holds at least packedSize(width, height, rule.scanMode) bytes. Padding
// bits are ignored. An unknown scan mode gives an empty Mat.
cv::Mat unpackFrame(const uint8_t* bytes, int width, int height, const ModuloRule& rule);
