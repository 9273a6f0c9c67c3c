// The result pane drawn as the panel shows it: lit where the panel lights,
// by the panel's polarity, the preset and "反相", idle and during a run.
#include <QCheckBox>
#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QSlider>
#include <QTest>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "encode/panel_presets.h"
#include "tests/ui/ui_test_util.h"
#include "ui/pane.h"
#include "ui/panel_look.h"

using namespace uitest;

namespace {

QRgb rgbOf(cv::Vec3b bgr) { return qRgb(bgr[2], bgr[1], bgr[0]) & 0xFFFFFF; }

// A clip whose left half is white and right half black.
bool writeHalves(const std::string& path, int frames) {
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10,
                           cv::Size(160, 80));
    if (!writer.isOpened()) return false;
    cv::Mat frame(80, 160, CV_8UC3, cv::Scalar::all(0));
    frame(cv::Rect(0, 0, 80, 80)).setTo(cv::Scalar::all(255));
    for (int i = 0; i < frames; ++i) writer.write(frame);
    return true;
}

PaneFrame* resultPane(MainWindow& dlg) { return child<PaneFrame>(dlg, "resultPane"); }

// The drawn colour a quarter of the frame in from its left and right edges.
std::pair<QRgb, QRgb> halves(MainWindow& dlg) {
    PaneFrame* pane = resultPane(dlg);
    const QImage drawn = pane->drawn();
    const QRect frame = pane->frameArea();
    const int y = frame.center().y();
    return {drawn.pixel(frame.left() + frame.width() / 4, y) & 0xFFFFFF,
            drawn.pixel(frame.right() - frame.width() / 4, y) & 0xFFFFFF};
}

void choosePreset(MainWindow& dlg, const char* name) {
    dlg.applyPreset(findPanelPreset(name), false);
}

}  // namespace

class PanelLookTest : public QObject {
    Q_OBJECT
private slots:
    void levelsTakeThePanelsColours();
    void theIdlePaneShowsWhatThePanelLights();
    void aRunShowsWhatThePanelLights();
    void theIdlePaneIsTheOutputFramePixelForPixel();
};

// 0 is a 1 bit: lit on an OLED, dark on an LCD; levels between mix; outside
// the frame the pane keeps its own colour.
void PanelLookTest::levelsTakeThePanelsColours() {
    cv::Mat gray(1, 4, CV_8UC1);
    gray.at<uchar>(0, 0) = 0;
    gray.at<uchar>(0, 1) = 255;
    gray.at<uchar>(0, 2) = 128;
    gray.at<uchar>(0, 3) = 0;  // outside the frame below
    const cv::Vec3b outside(1, 2, 3);
    struct Case {
        bool oneLit;
        cv::Vec3b zeroLevel, fullLevel;
    };
    const Case cases[] = {
        {true, kOledColours.lit, kOledColours.unlit},
        {false, kLcdColours.unlit, kLcdColours.lit},
    };
    for (const Case& c : cases) {
        const cv::Mat shown = panelLook(gray, c.oneLit, cv::Rect(0, 0, 3, 1), outside);
        QCOMPARE(shown.type(), CV_8UC3);
        QVERIFY(shown.at<cv::Vec3b>(0, 0) == c.zeroLevel);
        QVERIFY(shown.at<cv::Vec3b>(0, 1) == c.fullLevel);
        for (int k = 0; k < 3; ++k) {
            const int mid = shown.at<cv::Vec3b>(0, 2)[k];
            QVERIFY(mid >= std::min(c.zeroLevel[k], c.fullLevel[k]) &&
                    mid <= std::max(c.zeroLevel[k], c.fullLevel[k]));
        }
        QVERIFY(shown.at<cv::Vec3b>(0, 3) == outside);
    }
    // The OLED's lit pixels are the light ones, the LCD's 1 bits the dark ones.
    QVERIFY(kOledColours.lit[1] > 200 && kOledColours.unlit == cv::Vec3b(0, 0, 0));
    QVERIFY(kLcdColours.lit[1] > 150 && kLcdColours.unlit[1] < 80);
}

// White on the left of the source: an OLED preset (which inverts) lights it,
// unticking "反相" shows the negative the panel would then show, an LCD shows
// it light grey; the caption follows.
void PanelLookTest::theIdlePaneShowsWhatThePanelLights() {
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("halves.avi"));
    QVERIFY(writeHalves(clip.toStdString(), 3));
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    chooseFiles(dlg, clip);
    QVERIFY(log.shown.empty());
    auto* caption = child<QLabel>(dlg, "resultCaption");

    const QRgb oledLit = rgbOf(kOledColours.lit), oledDark = rgbOf(kOledColours.unlit);
    const QRgb lcdLight = rgbOf(kLcdColours.lit), lcdDark = rgbOf(kLcdColours.unlit);
    struct Step {
        const char* what;
        std::function<void()> act;
        QRgb left, right;
        const char* caption;
    };
    const Step steps[] = {
        {"no preset: an LCD", [] {}, lcdLight, lcdDark, "如面板所示 (1 = 暗)"},
        {"an OLED preset inverts", [&] { choosePreset(dlg, "ssd1306-128x64"); }, oledLit,
         oledDark, "如面板所示 (1 = 亮)"},
        {"反相 unticked while idle", [&] { button(dlg, "invertCheck")->click(); }, oledDark,
         oledLit, "如面板所示 (1 = 亮)"},
        {"an LCD preset", [&] { choosePreset(dlg, "pcd8544"); }, lcdLight, lcdDark,
         "如面板所示 (1 = 暗)"},
        {"反相 ticked on the LCD", [&] { button(dlg, "invertCheck")->click(); }, lcdDark,
         lcdLight, "如面板所示 (1 = 暗)"},
    };
    for (const Step& s : steps) {
        s.act();
        const auto [left, right] = halves(dlg);
        QVERIFY2(left == s.left, qPrintable(QStringLiteral("%1: left %2 not %3")
                                                .arg(QString::fromUtf8(s.what))
                                                .arg(left, 6, 16)
                                                .arg(s.left, 6, 16)));
        QVERIFY2(right == s.right, qPrintable(QStringLiteral("%1: right %2 not %3")
                                                  .arg(QString::fromUtf8(s.what))
                                                  .arg(right, 6, 16)
                                                  .arg(s.right, 6, 16)));
        QVERIFY2(caption->text().startsWith(QString::fromUtf8(s.caption)),
                 qPrintable(caption->text()));
    }
}

// During a run the frames the run draws are shown the same way.
void PanelLookTest::aRunShowsWhatThePanelLights() {
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("halves.avi"));
    QVERIFY(writeHalves(clip.toStdString(), 40));
    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    useQuickRuns(dlg);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    chooseFiles(dlg, clip);
    choosePreset(dlg, "ssd1306-128x32");
    // Cleared, so only the run can draw the halves again.
    {
        std::lock_guard lock(dlg.panes().mutex);
        dlg.panes().output.setTo(cv::Scalar(128));
    }
    button(dlg, "sourcePreviewButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(job.writtenCount >= 3, 30000);
    button(dlg, "pauseStepButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(button(dlg, "startButton")->isEnabled(), 30000);
    // The preset's frame, placed in the pane as the run places it; around it
    // the pane shows no panel colour.
    QCOMPARE(resultPane(dlg)->frameArea().size(), QSize(128, 32));
    const auto [left, right] = halves(dlg);
    QCOMPARE(left, rgbOf(kOledColours.lit));
    QCOMPARE(right, rgbOf(kOledColours.unlit));
    QCOMPARE(resultPane(dlg)->drawn().pixel(2, 2) & 0xFFFFFF,
             resultPane(dlg)->palette().color(QPalette::Window).rgb() & 0xFFFFFF);
    button(dlg, "stopButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.runActive(), 30000);
}

namespace {

// The panel pixels a result pane draws at its zoom, read back one per square
// (true: lit); every screen pixel of a square must have the square's colour,
// one of the panel's two.
bool readPanelPixels(PaneFrame* pane, QSize frame, std::vector<bool>& lit, QString& why) {
    const QImage drawn = pane->drawn();
    const int z = pane->zoom();
    const int left = (drawn.width() - frame.width() * z) / 2;
    const int top = (drawn.height() - frame.height() * z) / 2;
    const QRgb on = rgbOf(kOledColours.lit), off = rgbOf(kOledColours.unlit);
    lit.assign(static_cast<size_t>(frame.width() * frame.height()), false);
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb square = drawn.pixel(left + x * z, top + y * z) & 0xFFFFFF;
            if (square != on && square != off) {
                why = QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(square, 6, 16);
                return false;
            }
            for (int dy = 0; dy < z; ++dy)
                for (int dx = 0; dx < z; ++dx)
                    if ((drawn.pixel(left + x * z + dx, top + y * z + dy) & 0xFFFFFF) != square) {
                        why = QStringLiteral("pixel %1,%2 is not one colour").arg(x).arg(y);
                        return false;
                    }
            lit[static_cast<size_t>(y * frame.width() + x)] = square == on;
        }
    }
    return true;
}

}  // namespace

// With a preset the idle result pane is the frame glyphex-cli writes for the
// same source and settings, each panel pixel a crisp square of the largest
// whole zoom that fits, at the window's default size and a larger one.
void PanelLookTest::theIdlePaneIsTheOutputFramePixelForPixel() {
#ifndef GLYPHEX_CLI
    QSKIP("glyphex-cli is not built");
#else
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.avi"));
    QVERIFY(writeClip(clip.toStdString(), 10, 10, 160, 120));
    // The first frame from start as glyphex-cli writes it and view draws it,
    // one pixel each.
    const auto cliFrame = [&](const char* start, QImage& frame) {
        const QString name = QStringLiteral("from-%1").arg(QLatin1String(start));
        const QString data = dir.filePath(name + QStringLiteral(".bin"));
        const QString picture = dir.filePath(name + QStringLiteral(".png"));
        for (const QStringList& arguments :
             {QStringList{"convert", clip, "--preset", "ssd1306-128x64", "--start", start, "-o",
                          data, "--quiet"},
              QStringList{"view", data, "--preset", "ssd1306-128x64", "--scale", "1", "--each",
                          "-o", picture}}) {
            QProcess cli;
            cli.start(QStringLiteral(GLYPHEX_CLI), arguments);
            QVERIFY(cli.waitForFinished(60000));
            QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
        }
        frame = QImage(dir.filePath(name + QStringLiteral("_0001.png")));
        QCOMPARE(frame.size(), QSize(128, 64));
    };
    QImage expected, later;
    cliFrame("0", expected);
    cliFrame("0.6", later);
    const auto differences = [](const std::vector<bool>& lit, const QImage& frame) {
        int differ = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x)
                differ += lit[static_cast<size_t>(y * 128 + x)] != (qGray(frame.pixel(x, y)) > 128);
        return differ;
    };

    ConvertJob job;
    MainWindow dlg(job);
    MessageLog log;
    log.attach(dlg);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    chooseFiles(dlg, clip);
    choosePreset(dlg, "ssd1306-128x64");
    QVERIFY(log.shown.empty());
    auto* caption = child<QLabel>(dlg, "resultCaption");
    for (const QSize window : {dlg.size(), QSize(1200, 850)}) {
        dlg.resize(window);
        QTRY_COMPARE(dlg.size(), window);
        QApplication::processEvents();
        PaneFrame* pane = resultPane(dlg);
        const int z = pane->zoom();
        QCOMPARE(z, std::min(pane->clientSize().width() / 128, pane->clientSize().height() / 64));
        QVERIFY2(z >= 2, qPrintable(QString::number(z)));
        std::vector<bool> lit;
        QString why;
        QVERIFY2(readPanelPixels(pane, QSize(128, 64), lit, why), qPrintable(why));
        QCOMPARE(differences(lit, expected), 0);
        QVERIFY2(caption->text().endsWith(QStringLiteral("128 x 64, 放大 %1 倍").arg(z)),
                 qPrintable(caption->text()));
    }

    // The slider under the source pane: the frame 0.6 s in, as a run from there makes it.
    QSlider* slider = dlg.stillSlider();
    QVERIFY(slider->isEnabled());
    QCOMPARE(slider->minimum(), 0);
    QCOMPARE(slider->maximum(), 9);
    slider->setValue(6);
    QTRY_VERIFY(child<QLabel>(dlg, "stillTimeLabel")->text() == QStringLiteral("0.600 s"));
    {
        std::vector<bool> lit;
        QString why;
        QVERIFY2(readPanelPixels(resultPane(dlg), QSize(128, 64), lit, why), qPrintable(why));
        QVERIFY(differences(lit, expected) > 0);
        QCOMPARE(differences(lit, later), 0);
    }

    // The grid marks each square's last row and column; the View menu's old
    // still is the pane's own resolution under its own caption.
    dlg.gridAction()->trigger();
    QVERIFY(resultPane(dlg)->panelPixels());
    dlg.gridAction()->trigger();
    dlg.paneStillAction()->trigger();
    QVERIFY(!resultPane(dlg)->panelPixels());
    QCOMPARE(caption->text(), QStringLiteral("按画面分辨率二值化, 不是面板的像素"));
    dlg.paneStillAction()->trigger();
    QVERIFY(resultPane(dlg)->panelPixels());
#endif
}

QTEST_MAIN(PanelLookTest)
#include "panel_look_test.moc"
