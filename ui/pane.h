#pragma once
// A preview pane: an etched frame whose client area shows one of the window's
// pane images 1:1, centred and clipped at the pane's edges.
#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <functional>
#include <opencv2/core.hpp>

struct PaneImages;

// Draws image 1:1 centred in a client area of that size; an image larger than
// the area starts at a negative offset and is clipped by the painter.
void drawImageCentred(const cv::Mat& image, QPainter& painter, QSize client);

// The largest whole number of screen pixels a side that a frame's pixel can
// take for the frame to fit the client area; 1 when even 1 does not fit.
int wholeZoom(QSize frame, QSize client);

// A frame as written (0 where a 1 bit is packed) as the panel lights it,
// each pixel a zoom x zoom square of the panel's colours, BGR; with grid (and
// a zoom of 3 or more) the last row and column of every square between the
// two colours.
cv::Mat panelPixels(const cv::Mat& frame, int zoom, bool oneLit, bool grid);

class PaneFrame : public QFrame {
    Q_OBJECT
public:
    enum class Which { Input, Output };

    PaneFrame(PaneImages& panes, Which which, QWidget* parent);
    // The client area, inside the etched frame.
    QSize clientSize() const { return contentsRect().size(); }

    // Called after the pane's size changed.
    std::function<void()> resized;
    void setClientSizeHint(QSize client) { clientHint_ = client; }
    QSize sizeHint() const override;

    // Draws a gray pane image as the panel shows it (ui/panel_look.h): the
    // frame in frameArea (pane pixels) in the panel's colours, the rest in the
    // window's own colour.
    void showAsPanel(bool oneLit, QRect frameArea);
    bool oneLit() const { return oneLit_; }
    // The result pane draws the output frame itself (PaneImages::frame) as
    // the panel lights it: each panel pixel a square of zoom() screen pixels,
    // the largest whole number that fits, centred, with a grid between the
    // pixels when asked (from a zoom of 3). Off: the pane image as it is.
    void showPanelPixels(bool on, bool grid);
    bool panelPixels() const { return panelPixels_; }
    // The whole-number zoom the output frame is drawn at now; 0 without one.
    int zoom();
    QRect frameArea() const { return frameArea_; }
    // The pane's client area as it is drawn, for tests.
    QImage drawn();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PaneImages& panes_;
    Which which_;
    bool asPanel_ = false;
    bool oneLit_ = false;
    bool panelPixels_ = false;
    bool grid_ = false;
    QRect frameArea_;
    QSize clientHint_{380, 240};
};
