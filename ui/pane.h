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
    QRect frameArea_;
    QSize clientHint_{380, 240};
};
