#pragma once
// A preview pane: an etched frame whose client area shows one of the window's
// pane images 1:1, centred and clipped at the pane's edges.
#include <QFrame>
#include <QPainter>
#include <QSize>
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaneImages& panes_;
    Which which_;
};
