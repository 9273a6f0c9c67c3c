#pragma once
// A window that is not there: the command line's and the benchmarks' port. A
// run's calls change nothing, and its Stop command needs no answer.
#include "core/platform/window_port.h"

class SilentWindow : public WindowPort {
public:
    void enableControl(ControlId, bool) override {}
    void setControlText(ControlId, const std::string&) override {}
    void setStartCaption(StartCaption) override {}
    void setProgressRange(int, int) override {}
    void setProgressPos(int) override {}
    void setMarqueeStyle(bool) override {}
    void setMarqueeAnimation(bool, int) override {}
    void repaintPanes() override {}
    void sendStop() override {}
    void runFailed(RunFailure) override {}
};
