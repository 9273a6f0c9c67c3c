#pragma once
// Reading a data file back into frames and drawing them as the panel would
// show them: what `glyphex-cli view` and the window's output preview share.
// The data comes from anyone, so every size here is checked before it is
// allocated, and the drawing goes a frame (or a row) at a time.
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

#include "encode/frame_stream.h"
#include "encode/frame_unpacker.h"
#include "encode/gif_writer.h"
#include "encode/modulo_rule.h"
#include "types/problem.h"

struct PanelData {
    std::vector<uint8_t> bytes;
    std::optional<uint32_t> frameMs;        // stated by a named C array
    std::optional<uint32_t> width, height;  // likewise
    std::optional<uint32_t> frameBytes;     // likewise, or by a stream's header
    std::string ruleCode;                   // likewise; empty when not stated
    std::optional<bool> litOne;             // likewise: whether a 1 bit is a lit pixel
    std::string arrayName;                  // empty for raw bytes
};

// The most a data file may hold: 256 MB, and eight times as many pixels.
constexpr uint64_t kPanelDataLimit = uint64_t{256} << 20;

// A .c, .h, .cpp, .hpp, .ino or .txt file is read as C text (the array named
// arrayName, or the first), anything else as raw frames. Only regular files
// are read. DataUnreadable: it cannot be opened or read. DataNotAFile: a
// directory, device, pipe or socket, whose reading could block or never end.
// DataTooLarge: past kPanelDataLimit. DataNoArray, DataNoSuchArray: C text
// without an array, or without the one named.
Result<PanelData> readPanelData(const std::string& path, const std::string& arrayName);

// How many frames of this size and rule the bytes hold; 0 when the size does
// not divide them (or is not a size).
size_t panelFrameCount(size_t byteCount, int width, int height, const ModuloRule& rule);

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

// A drawn picture written to path as its extension says (a PNG), through a
// temporary file beside it that replaces path only once whole; the codec is
// the capture module's.
Result<void> writePictureFile(const std::string& path, const cv::Mat& picture);

// The look of a panel whose 1 bit is lit (an OLED: bright on black) or dark
// (an LCD: ink on a gray-green glass).
PanelLook defaultLook(bool setBitLit);

// A picture's size in 64 bits, so that no product of sizes, scales and frame
// counts can overflow before it is checked.
struct PictureSize {
    int64_t width = 0, height = 0;
};

// The largest picture drawn whole (a PNG sheet or frame): OpenCV holds it in
// memory at 3 bytes a pixel, about 770 MB at the most.
constexpr int64_t kPictureSideLimit = 16384;
constexpr int64_t kPicturePixelLimit = 256'000'000;
bool pictureFits(const PictureSize& size);

// A frame of frameWidth x frameHeight drawn at look's scale.
PictureSize panelPictureSize(int frameWidth, int frameHeight, const PanelLook& look);

// Row y of the frame as palette indices, `scale` pixels a panel pixel: 0 off,
// 1 on, 2 grid; frame.cols * scale of them into row.
void panelIndexRow(const cv::Mat& frame, const PanelLook& look, int y, uint8_t* row);
// The whole frame so.
cv::Mat panelIndices(const cv::Mat& frame, const PanelLook& look);
// The same in colour (BGR, for OpenCV's writers and the panes).
cv::Mat panelPicture(const cv::Mat& frame, const PanelLook& look);

// Every frame on one sheet, `columns` a row, a gap of the grid colour around
// each. The sheet is laid out (and its size checked) first, then drawn a
// frame at a time.
struct SheetLayout {
    int64_t columns = 0, rows = 0, gap = 0;
    PictureSize cell;   // one frame's picture
    PictureSize sheet;  // the whole sheet
};
SheetLayout sheetLayout(size_t frameCount, int frameWidth, int frameHeight, const PanelLook& look,
                        int columns);
// The sheet in the grid colour; its size must fit (pictureFits).
cv::Mat blankSheet(const SheetLayout& layout, const PanelLook& look);
// Draws the frame numbered index (from 0) in its place on the sheet.
void drawOnSheet(cv::Mat& sheet, const SheetLayout& layout, size_t index, const cv::Mat& frame,
                 const PanelLook& look);
