// The output group's "预览": the chosen output file read back with the current
// size and rule and played in the result pane at the output rate, on the
// window's own thread; "停止" ends it.
#include <QAbstractButton>
#include <cmath>
#include <mutex>

#include "core/panel_view.h"
#include "core/still_frame.h"
#include "ui/main_window.h"
#include "ui/panel_texts.h"
#include "ui/ui_texts.h"

// Plays an output file as a timed series of frames. onOutputPreview cuts the bytes into playback_
// by the current size and rule, shows the first frame at once and starts playbackTimer_, whose
// timeouts call showNextPlaybackFrame. That draws under panes_.mutex, moves playbackNext_ on and,
// past the last frame, calls stopPlayback, which empties playback_.
void MainWindow::onOutputPreview() {
    if (runActive() || playbackTimer_.isActive()) return;
    if (!readControls()) return;
    // Nothing chosen yet: nothing to play.
    if (settings_.outputPath.empty()) return;
    Result<PanelData> read = readPanelData(settings_.outputPath, {});
    if (!read) {
        showMessage(uiText(kPlaybackUnreadable), QMessageBox::Warning);
        return;
    }
    const PanelData& data = *read;
    const OutputParams& p = settings_.params;
    const ModuloRule rule{p.scanMode, p.scanDirection, p.bitOrder, p.pixelOrder};
    const int W = static_cast<int>(settings_.params.outWidth),
              H = static_cast<int>(settings_.params.outHeight);
    playback_ = framesOf(data.bytes, W, H, rule);
    if (playback_.empty()) {
        showMessage(uiText(kPlaybackMismatch)
                        .arg(data.bytes.size())
                        .arg(W)
                        .arg(H)
                        .arg(packedSize(settings_.params.outWidth, settings_.params.outHeight,
                                        rule.scanMode))
                        .arg(QString::fromStdString(ruleCode(rule))),
                    QMessageBox::Warning);
        return;
    }
    const double rate = settings_.outputRate > 0 ? settings_.outputRate : 30.0;
    // At 30 frames a second 33.3 ms rounds to 33. A rate of 2500 would round to 0, so the interval
    // is held to at least 1 ms.
    playbackTimer_.setInterval(std::max(1, static_cast<int>(std::lround(1000.0 / rate))));
    // Without this, a second playback would be connected twice and move two frames at each
    // timeout.
    disconnect(&playbackTimer_, nullptr, this, nullptr);
    connect(&playbackTimer_, &QTimer::timeout, this, &MainWindow::showNextPlaybackFrame);
    playbackNext_ = 0;
    resultWholePane_ = false;
    updatePanelLook();
    enable(DlgItem::StopButton, true);
    showNextPlaybackFrame();
    playbackTimer_.start();
}

void MainWindow::showNextPlaybackFrame() {
    // The end is noticed one timeout after the last frame, which so stays up for its full time.
    if (playbackNext_ >= playback_.size()) {
        stopPlayback();
        return;
    }
    {
        std::lock_guard lock(panes_.mutex);
        if (!panes_.output.empty())
            showInPane(playback_[playbackNext_], panes_.output, settings_.outputFit);
        playback_[playbackNext_].copyTo(panes_.frame);
    }
    ++playbackNext_;
    paintPanes();
}

bool MainWindow::stopPlayback() {
    // False tells onStop that nothing was playing, so that it goes on to stop the run.
    if (!playbackTimer_.isActive() && playback_.empty()) return false;
    playbackTimer_.stop();
    playback_.clear();
    if (!runActive()) enable(DlgItem::StopButton, false);
    return true;
}
