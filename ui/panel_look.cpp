/*
 * Recolours a gray frame through a table of 256 blended colours, one lookup for each pixel inside
 * the frame area.
 */
#include "ui/panel_look.h"


cv::Mat panelLook(const cv::Mat& gray, bool oneLit, cv::Rect frameArea, cv::Vec3b outside) {
    cv::Mat shown(gray.size(), CV_8UC3, cv::Scalar(outside[0], outside[1], outside[2]));
    if (gray.empty() || gray.type() != CV_8UC1) return shown;
    const PanelColours& c = panelColours(oneLit);
    // Level 0 is a 1 bit; which colour that is depends on the panel.
    const cv::Vec3b one = oneLit ? c.lit : c.unlit, zero = oneLit ? c.unlit : c.lit;
    cv::Vec3b table[256];
    // Adding 127 rounds to nearest: between 244 and 0, level 128 gives 121.5, stored as 122.
    for (int v = 0; v < 256; ++v)
        for (int k = 0; k < 3; ++k)
            table[v][k] = static_cast<uchar>((one[k] * (255 - v) + zero[k] * v + 127) / 255);
    // Clipping to the image keeps the row pointers valid when the frame reaches past the pane.
    const cv::Rect area = frameArea & cv::Rect(0, 0, gray.cols, gray.rows);
    for (int y = area.y; y < area.y + area.height; ++y) {
        const uchar* in = gray.ptr<uchar>(y);
        auto* out = shown.ptr<cv::Vec3b>(y);
        for (int x = area.x; x < area.x + area.width; ++x) out[x] = table[in[x]];
    }
    return shown;
}
