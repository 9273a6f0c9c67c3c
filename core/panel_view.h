#pragma once
// Reading a data file back into frames and drawing them as the panel would
// show them: what `glyphex-cli view` and the window's output preview share.
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

#include "encode/modulo_rule.h"

struct PanelData {
    std::vector<uint8_t> bytes;
    std::optional<uint32_t> frameMs;        // stated by a named C array
    std::optional<uint32_t> width, height;  // likewise
    std::string ruleCode;                   // likewise; empty when not stated
    std::string arrayName;                  // empty for raw bytes
};

// The most a data file may hold: 256 MB, and eight times as many pixels.
constexpr uint64_t kPanelDataLimit = uint64_t{256} << 20;

// Unreadable: cannot be opened or read. NotAFile: a directory, device, pipe
// or socket, whose reading could block or never end. TooLarge: past
// kPanelDataLimit.
enum class PanelDataError { None, Unreadable, NotAFile, TooLarge, NoArray, NoSuchArray };

// A .c, .h, .cpp, .hpp, .ino or .txt file is read as C text (the array named
// arrayName, or the first), anything else as raw frames. Only regular files
// are read.
PanelDataError readPanelData(const std::string& path, const std::string& arrayName,
                             PanelData& data);

// The frames the bytes hold at this size and rule; empty when the size does
// not divide them (or is not a size).
std::vector<cv::Mat> framesOf(const std::vector<uint8_t>& bytes, int width, int height,
                              const ModuloRule& rule);

struct PanelSize {
    uint32_t width, height;
};
// Sizes that would divide byteCount for the scan mode: the presets' sizes
// first, then the given width with other heights and the given height with
// other widths; at most `limit`.
std::vector<PanelSize> sizesThatFit(size_t byteCount, uint32_t width, uint32_t height,
                                    int32_t scanMode, size_t limit = 8);

struct PanelLook {
    cv::Vec3b on{40, 40, 40};       // a 1 bit, RGB
    cv::Vec3b off{200, 216, 176};   // a 0 bit, RGB
    cv::Vec3b grid{150, 162, 132};  // the lines between pixels, RGB
    int scale = 4;
    bool showGrid = false;  // drawn only at a scale of 3 or more
};

// The look of a panel whose 1 bit is lit (an OLED: bright on black) or dark
// (an LCD: ink on a gray-green glass).
PanelLook defaultLook(bool setBitLit);

// The frame as palette indices, `scale` pixels a panel pixel: 0 off, 1 on, 2 grid.
cv::Mat panelIndices(const cv::Mat& frame, const PanelLook& look);
// The same in colour (BGR, for OpenCV's writers and the panes).
cv::Mat panelPicture(const cv::Mat& frame, const PanelLook& look);
// Every frame on one sheet, `columns` a row, a gap of the grid colour between.
cv::Mat contactSheet(const std::vector<cv::Mat>& frames, const PanelLook& look, int columns);
