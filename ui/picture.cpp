/*
 * Turns mouse movement over the source pane into one recorded pan or crop step at a time. Without
 * a button held, a move only sets the shared anchor; with one held, it is measured from that
 * anchor into drag_, and dragRecorded is called.
 */
#include "ui/picture.h"

#include <QMouseEvent>
#include <algorithm>

QPoint CPicture::anchorPoint;

CPicture::CPicture(PaneImages& panes, PaneDrag& drag, QWidget* parent)
    : PaneFrame(panes, Which::Input, parent), drag_(drag) {
    setMouseTracking(true);  // the anchor follows the mouse while no button is held
}

void CPicture::mouseMovedTo(QPoint p, Qt::MouseButtons buttons, bool insidePane) {
    const bool pending = drag_.panPending || drag_.cropPending;
    if (buttons & Qt::RightButton) {
        if (!insidePane) return;
        setCursor(Qt::SizeAllCursor);
        if (pending) return;
        // While a step waits, the anchor stays put, so no motion is lost: recorded at x 104 and
        // next at 112, the second step has dx 8.
        drag_.dx = p.x() - anchorPoint.x();
        drag_.dy = p.y() - anchorPoint.y();
        anchorPoint = p;
        drag_.panPending = true;
    } else if (buttons & Qt::LeftButton) {
        if (!insidePane) return;
        setCursor(Qt::CrossCursor);
        if (pending) return;
        // The anchor is not moved here, so the rectangle keeps its starting corner, and min and
        // max order its sides whichever way the drag goes.
        drag_.left = std::min(anchorPoint.x(), p.x());
        drag_.right = std::max(anchorPoint.x(), p.x());
        drag_.top = std::min(anchorPoint.y(), p.y());
        drag_.bottom = std::max(anchorPoint.y(), p.y());
        drag_.cropPending = true;
    } else {
        anchorPoint = p;
        unsetCursor();
        return;
    }
    if (dragRecorded) dragRecorded();
}

void CPicture::mouseMoveEvent(QMouseEvent* event) {
    const QPoint inWidget = event->position().toPoint();
    const QPoint client = inWidget - contentsRect().topLeft();
    mouseMovedTo(client, event->buttons(), rect().contains(inWidget));
    PaneFrame::mouseMoveEvent(event);
}

void CPicture::mouseReleaseEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::NoButton) unsetCursor();
    PaneFrame::mouseReleaseEvent(event);
}
