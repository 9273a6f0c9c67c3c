/*
 * Unpacks the mark's two-bit codes cell by cell and writes the dark and light ones into the image.
 */
#include "imaging/frame_mark.h"

#include "imaging/frame_mark_pattern.h"

void stampMark(cv::Mat& image, int x, int y) {
    if (image.type() != CV_8UC1 || image.empty()) return;
    for (int i = 0; i < kMarkCells; ++i) {
        const int column = x + i % kMarkWidth;
        const int row = y + i / kMarkWidth;
        if (row >= image.rows) break;  // this and every later pattern row lie below the image
        // Only this cell is skipped: with a negative x or y, later cells can still fall inside.
        if (column < 0 || row < 0 || column >= image.cols) continue;
        const uint32_t word = kMarkWords[i / kMarkCodesPerWord] ^ kMarkScramble;
        const uint32_t code = (word >> (2 * (i % kMarkCodesPerWord))) & 3u;
        if (code < 2) image.ptr<uint8_t>(row)[column] = code == 0 ? 0 : 255;
    }
}
