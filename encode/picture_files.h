#pragma once
// The output types that write a picture file per frame, numbered beside the
// output path (out.bmp -> out_0001.bmp, out_0002.bmp, ...): BMP, and X11's
// XBM text.
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

// A bottom-up 1-bit BMP of a two-level frame: palette 0 black for a pixel of 0,
// palette 1 white for any other.
std::vector<uint8_t> bmpBytes(const cv::Mat& frame);

// X11's XBM text of a two-level frame, as XWriteBitmapFile writes it: rows
// padded to whole bytes, the leftmost pixel in the lowest bit, a 1 bit the
// foreground, which X11 and every XBM reader draw black: a pixel of 0. name
// prefixes the identifiers (NAME_width, NAME_height, NAME_bits).
std::string xbmText(const cv::Mat& frame, const std::string& name);

// The file of frame `number` for output path `path`; a path without an
// extension gets `extension` (without its dot).
std::string numberedPath(const std::string& path, uint32_t number, const std::string& extension);

// The number of the picture `name` (a file name, no folder) is in the set
// numberedPath gives for output path `path`, or nothing when it is none of
// them.
std::optional<uint32_t> numberedPictureOf(const std::string& path, const std::string& name,
                                          const std::string& extension);
