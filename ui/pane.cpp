#include "ui/pane.h"

#include <mutex>

#include "core/pane_images.h"
#include "ui/pane_image.h"

namespace {

void drawHolderCentred(const PaneImage& holder, QPainter& painter, QSize client) {
    const cv::Mat& image = holder.image();
    if (image.empty()) return;
    const int left = (client.width() - image.cols) / 2;
    const int top = (client.height() - image.rows) / 2;
    holder.paintInto(painter, QRect(left, top, image.cols, image.rows));
}

}  // namespace

void drawImageCentred(const cv::Mat& image, QPainter& painter, QSize client) {
    if (image.empty()) return;
    PaneImage holder;
    holder.assign(image);
    drawHolderCentred(holder, painter, client);
}

PaneFrame::PaneFrame(PaneImages& panes, Which which, QWidget* parent)
    : QFrame(parent), panes_(panes), which_(which) {
    setFrameStyle(QFrame::Box | QFrame::Sunken);  // etched
    setLineWidth(1);
    setMidLineWidth(0);
}

void PaneFrame::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    // Copy under the lock so the encode thread never waits for the drawing.
    PaneImage holder;
    {
        std::lock_guard lock(panes_.mutex);
        const cv::Mat& image = which_ == Which::Input ? panes_.input : panes_.output;
        if (!image.empty()) holder.assign(image);
    }
    if (holder.image().empty()) return;
    QPainter painter(this);
    const QRect client = contentsRect();
    painter.setClipRect(client);
    painter.translate(client.topLeft());
    // The copy taken under the lock is drawn as it is: no second one.
    drawHolderCentred(holder, painter, client.size());
}
