#pragma once
// The source pane: besides showing the source it takes mouse drags. A left
// drag records a new crop rectangle, a right drag (or both buttons) a pan; each
// waits in the window's PaneDrag until fillJob takes it, and no further drag is
// recorded until then.
#include <QPoint>
#include <functional>

#include "core/window_settings.h"
#include "ui/pane.h"

class CPicture : public PaneFrame {
    Q_OBJECT
public:
    CPicture(PaneImages& panes, PaneDrag& drag, QWidget* parent);

    // Called after a drag step was recorded (the window's refreshProgress).
    std::function<void()> dragRecorded;

    // The last position seen with no button held, shared by every pane.
    static QPoint anchorPoint;

    // One mouse movement in client pixels with the buttons held.
    void mouseMovedTo(QPoint client, Qt::MouseButtons buttons, bool insidePane);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PaneDrag& drag_;
};
