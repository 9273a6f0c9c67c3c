// The output group's "预览": the chosen file played in the result pane with the
// window's size and rule, at its rate; "停止" ends it; a file that does not fit
// says so.
#include <QTest>
#include <fstream>

#include "encode/frame_packer.h"
#include "tests/support/art_frame.h"
#include "tests/support/clip_fixture.h"
#include "tests/ui/ui_test_util.h"

using namespace uitest;

// Packs three known frames into a temporary file, points the window's settings at it, clicks the
// preview button and reads the result pane back to see which frame is on show. The file is nothing
// but packed frames, so size, rule and rate come from the settings, which have to be in place
// before the click. The tests cover playing to the end, stopping on the first frame and a size the
// file's length does not match.
class OutputPlaybackTest : public QObject {
    Q_OBJECT
private slots:
    void playsTheFileFrameByFrame();
    void stopEndsThePlayback();
    void aFileThatDoesNotFitSaysSo();
};

namespace {

// Three 16 x 8 frames, each with its own bar, packed MHBV-LURD-L-N.
const std::vector<cv::Mat>& frames() {
    // Built once and used both to pack the file and to recognise what is shown. The bars sit off
    // the middle, so a flipped layout matches no frame: row 0 would land in row 7, row 4 in row 3,
    // column 0 in column 15.
    static const std::vector<cv::Mat> f = {
        fixture::frameFromArt({"################", "................", "................",
                               "................", "................", "................",
                               "................", "................"}),
        fixture::frameFromArt({"................", "................", "................",
                               "................", "################", "................",
                               "................", "................"}),
        fixture::frameFromArt({"#...............", "#...............", "#...............",
                               "#...............", "#...............", "#...............",
                               "#...............", "#..............."}),
    };
    return f;
}

// At 16 x 8 a vertical byte covers all eight rows of a column, so a frame takes 16 bytes and the
// file 48. The stream closes on return, before a caller opens the path.
std::string writeData(const fixture::TempDir& dir) {
    OutputParams p;
    p.outWidth = 16;
    p.outHeight = 8;
    p.scanMode = MHBV;
    const std::string path = dir.file("frames.bin");
    std::ofstream out(path, std::ios::binary);
    for (const cv::Mat& f : frames()) {
        const auto bytes = packFrame(f, p);
        out.write(reinterpret_cast<const char*>(bytes->data()),
                  static_cast<std::streamsize>(bytes->size()));
    }
    return path;
}

void chooseOutput(MainWindow& dlg, const std::string& path, uint32_t W, uint32_t H, double rate) {
    WindowSettings& s = dlg.settings();
    s.outputPath = path;
    s.params.outWidth = W;
    s.params.outHeight = H;
    s.outputRate = rate;
    s.params.scanMode = MHBV;
    s.outputFit = FitMode::Centre;
    dlg.writeControls();
}

// The result pane's centre shows the frame at 1:1.
cv::Mat shownFrame(MainWindow& dlg) {
    // The lock is held until the crop is cloned, since the crop itself only refers to the pane's
    // pixels.
    std::lock_guard lock(dlg.panes().mutex);
    const cv::Mat& pane = dlg.panes().output;
    const cv::Rect centre((pane.cols - 16) / 2, (pane.rows - 8) / 2, 16, 8);
    cv::Mat shown = pane(centre).clone();
    if (shown.channels() == 3) cv::extractChannel(shown, shown, 0);
    return shown;
}

// Index of the frame that matches in every pixel, or -1 when none does.
int framePlayed(MainWindow& dlg) {
    const cv::Mat shown = shownFrame(dlg);
    for (size_t i = 0; i < frames().size(); ++i)
        if (cv::countNonZero(shown != frames()[i]) == 0) return static_cast<int>(i);
    return -1;
}

}  // namespace

void OutputPlaybackTest::playsTheFileFrameByFrame() {
    fixture::TempDir dir;
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    // Four frames a second, so the checks below see every frame.
    chooseOutput(dlg, writeData(dir), 16, 8, 4);
    // A click on a disabled button does nothing, so it is enabled by hand here.
    button(dlg, "outputPreviewButton")->setEnabled(true);
    button(dlg, "outputPreviewButton")->click();
    QVERIFY(log.shown.empty());
    QVERIFY(dlg.playbackActive());
    QVERIFY(button(dlg, "stopButton")->isEnabled());
    // Read straight after the click, so frame 0 has to be drawn by then.
    std::vector<int> seen = {framePlayed(dlg)};
    // The macro evaluates the lambda again at each poll and runs the event loop in between. Only
    // changes are recorded, so repeated looks at one frame add nothing, while a picture matching
    // no frame would add -1 and fail the comparison below.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const int now = framePlayed(dlg);
            if (now != seen.back()) seen.push_back(now);
            return !dlg.playbackActive();
        }(),
        5000);
    QCOMPARE(seen, (std::vector<int>{0, 1, 2}));
    QVERIFY(!button(dlg, "stopButton")->isEnabled());
    QVERIFY(job.mode == RunMode::Idle);
}

void OutputPlaybackTest::stopEndsThePlayback() {
    fixture::TempDir dir;
    ConvertJob job;
    MainWindow dlg(job);
    // Half a frame a second keeps frame 0 up for two seconds, long enough to stop on it.
    chooseOutput(dlg, writeData(dir), 16, 8, 0.5);
    button(dlg, "outputPreviewButton")->setEnabled(true);
    button(dlg, "outputPreviewButton")->click();
    QVERIFY(dlg.playbackActive());
    QCOMPARE(framePlayed(dlg), 0);
    button(dlg, "stopButton")->click();
    QVERIFY(!dlg.playbackActive());
    QTest::qWait(100);
    QCOMPARE(framePlayed(dlg), 0);
}

void OutputPlaybackTest::aFileThatDoesNotFitSaysSo() {
    fixture::TempDir dir;
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    chooseOutput(dlg, writeData(dir), 20, 8, 10);  // 20 bytes a frame; the file has 48
    button(dlg, "outputPreviewButton")->setEnabled(true);
    button(dlg, "outputPreviewButton")->click();
    QVERIFY(!dlg.playbackActive());
    QCOMPARE(log.shown.size(), size_t{1});
    // Two frames of 20 bytes make 40, which leaves 8 of the 48 over.
    QVERIFY(log.shown[0].first.contains(QStringLiteral("48 字节不是 20x8 帧")));
}

QTEST_MAIN(OutputPlaybackTest)
#include "output_playback_test.moc"
