#pragma once
// The result pane drawn as the panel will show it: a frame's two levels (0
// where the packer writes a 1 bit, 255 where it writes a 0) turned into the
// colours of a lit and an unlit pixel of the panel. Only the drawing changes;
// the frames and the bytes written stay as they are.
#include <opencv2/core.hpp>

struct PanelColours {
    cv::Vec3b lit, unlit;  // BGR
};

// A light cyan-white on black: an OLED, whose 1 bit is lit.
inline const PanelColours kOledColours{{255, 244, 214}, {0, 0, 0}};
// Dark on light grey: an LCD, whose 1 bit is dark.
inline const PanelColours kLcdColours{{208, 208, 200}, {40, 36, 32}};

// The colours of a panel that lights its 1 bits (oneLit) or darkens them.
inline const PanelColours& panelColours(bool oneLit) { return oneLit ? kOledColours : kLcdColours; }

// gray (8-bit, one channel) as the panel shows it, BGR: inside frameArea each
// level between 0 and 255 (a scaled frame's edges) mixes the 1-bit and 0-bit
// colours; outside it, where the pane shows no frame, `outside`.
cv::Mat panelLook(const cv::Mat& gray, bool oneLit, cv::Rect frameArea, cv::Vec3b outside);
