/*
 * Turns a pane's cv::Mat into screen pixels. Painting copies the pane's image out of the shared
 * PaneImages under its mutex, then, with the lock released, recolours gray data if asked, and
 * draws it centred and clipped. The setters store their state and call update(), so a change shows
 * at the next paintEvent. wholeZoom serves both the painting and zoom(), which keeps the reported
 * zoom equal to the drawn one for the same frame and pane size.
 */
#include "ui/pane.h"

#include <QPixmap>

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include <mutex>

#include "core/pane_images.h"
#include "ui/pane_image.h"
#include "ui/panel_look.h"

namespace {

void drawHolderCentred(const PaneImage& holder, QPainter& painter, QSize client) {
    const cv::Mat& image = holder.image();
    if (image.empty()) return;
    // Division truncates towards zero: a 103-pixel image in a 100-pixel client gets -3 / 2 = -1,
    // losing one pixel at the left and two at the right.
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

int wholeZoom(QSize frame, QSize client) {
    if (frame.isEmpty()) return 1;
    // 128x64 in 380x240 gives min(380 / 128, 240 / 64) = min(2, 3) = 2.
    return std::max(1, std::min(client.width() / frame.width(), client.height() / frame.height()));
}

cv::Mat panelPixels(const cv::Mat& frame, int zoom, bool oneLit, bool grid) {
    cv::Mat big;
    cv::resize(frame, big, cv::Size(frame.cols * zoom, frame.rows * zoom), 0, 0,
               cv::INTER_NEAREST);
    cv::Mat shown = panelLook(big, oneLit, cv::Rect(0, 0, big.cols, big.rows), cv::Vec3b());
    if (grid && zoom >= 3) {
        const PanelColours& c = panelColours(oneLit);
        cv::Vec3b line;
        // The sum is an int, so it cannot wrap at 255: the OLED's first channel gives (255 + 0) /
        // 2 = 127.
        for (int i = 0; i < 3; ++i) line[i] = static_cast<uchar>((c.lit[i] + c.unlit[i]) / 2);
        // At zoom 3 the lines fall on rows 2, 5, 8 and so on, leaving 2 of each square's 3 rows in
        // its own colour.
        for (int y = zoom - 1; y < shown.rows; y += zoom) shown.row(y).setTo(line);
        for (int x = zoom - 1; x < shown.cols; x += zoom) shown.col(x).setTo(line);
    }
    return shown;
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
    const bool pixels = which_ == Which::Output && panelPixels_;
    {
        std::lock_guard lock(panes_.mutex);
        const cv::Mat& image = which_ == Which::Input ? panes_.input
                               : pixels               ? panes_.frame
                                                      : panes_.output;
        if (!image.empty()) holder.assign(image);
    }
    if (holder.image().empty()) return;
    if (pixels && holder.image().type() == CV_8UC1) {
        const cv::Mat& frame = holder.image();
        const int z = wholeZoom(QSize(frame.cols, frame.rows), contentsRect().size());
        // frame refers to holder's own image; the enlarged copy is complete before assign replaces
        // that image.
        holder.assign(::panelPixels(frame, z, oneLit_, grid_));
    } else if (asPanel_ && holder.image().type() == CV_8UC1) {
        const QColor back = palette().color(QPalette::Window);
        const cv::Rect area(frameArea_.x(), frameArea_.y(), frameArea_.width(),
                            frameArea_.height());
        const cv::Mat shown = panelLook(
            holder.image(), oneLit_, area,
            cv::Vec3b(static_cast<uchar>(back.blue()), static_cast<uchar>(back.green()),
                      static_cast<uchar>(back.red())));
        holder.assign(shown);
    }
    QPainter painter(this);
    const QRect client = contentsRect();
    // Set before the translate, because the clip is read in the painter's coordinates at this
    // moment.
    painter.setClipRect(client);
    painter.translate(client.topLeft());
    // The copy taken under the lock is drawn as it is: no second one.
    drawHolderCentred(holder, painter, client.size());
}

void PaneFrame::showAsPanel(bool oneLit, QRect frameArea) {
    if (asPanel_ && oneLit == oneLit_ && frameArea == frameArea_) return;
    asPanel_ = true;
    oneLit_ = oneLit;
    frameArea_ = frameArea;
    update();
}

void PaneFrame::showPanelPixels(bool on, bool grid) {
    if (on == panelPixels_ && grid == grid_) return;
    panelPixels_ = on;
    grid_ = grid;
    update();
}

int PaneFrame::zoom() {
    cv::Size size;
    {
        std::lock_guard lock(panes_.mutex);
        size = panes_.frame.size();
    }
    if (size.empty()) return 0;
    return wholeZoom(QSize(size.width, size.height), contentsRect().size());
}

QImage PaneFrame::drawn() {
    QImage whole = grab().toImage();
    return whole.copy(contentsRect());
}

QSize PaneFrame::sizeHint() const {
    // The frame takes its width on both sides: at a width of 2, a 380x240 client asks for 384x244.
    const int frame = 2 * frameWidth();
    return clientHint_ + QSize(frame, frame);
}

void PaneFrame::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (resized) resized();
}
