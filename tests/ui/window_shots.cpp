// Not a test: the window's screenshots for docs/, as a user sees it with an
// OLED preset, at the default size and a larger one, in both languages. Run
// under a real X server (scripts/screenshots.sh starts Xvfb).
#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdio>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include "core/convert_job.h"
#include "encode/panel_presets.h"
#include "ui/main_window.h"
#include "ui/ui_language.h"

namespace {

// Colour bars with a bright band across them and a ball that moves: edges,
// flat colours and a gradient for the binarisation to show.
bool writeShotClip(const std::string& path) {
    const cv::Size size(320, 240);
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25, size);
    if (!writer.isOpened()) return false;
    const cv::Scalar bars[] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                               {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {0, 0, 0}};
    for (int i = 0; i < 50; ++i) {
        cv::Mat frame(size, CV_8UC3);
        for (int b = 0; b < 8; ++b)
            frame(cv::Rect(b * 40, 0, 40, 240)).setTo(bars[b]);
        for (int x = 0; x < 320; ++x) {
            const int y = 150 + x / 8;
            cv::line(frame, {x, y}, {x, y + 24}, cv::Scalar::all(x * 255 / 320), 1);
        }
        cv::circle(frame, {40 + i * 4, 70}, 28, cv::Scalar(40, 40, 40), cv::FILLED, cv::LINE_AA);
        cv::circle(frame, {40 + i * 4, 70}, 18, cv::Scalar(230, 230, 230), cv::FILLED,
                   cv::LINE_AA);
        writer.write(frame);
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // A short path, as a user's would be, in the fields.
    const QString folder = QDir::temp().filePath(QStringLiteral("glyphex"));
    QDir().mkpath(folder);
    const QString clip = QDir(folder).filePath(QStringLiteral("clip.avi"));
    if (!writeShotClip(clip.toStdString())) return 1;
    for (const auto& [language, tag] :
         {std::pair{UiLanguage::Chinese, "zh"}, std::pair{UiLanguage::English, "en"}}) {
        applyUiLanguage(language);
        for (const QSize size : {QSize(795, 580), QSize(1200, 850)}) {
            ConvertJob job;
            MainWindow dlg(job);
            dlg.show();
            if (!QTest::qWaitForWindowExposed(&dlg)) return 1;
            dlg.resize(size);
            dlg.openSource(clip);
            dlg.applyPreset(findPanelPreset("ssd1306-128x64"), false);
            QTest::qWait(400);
            const QString name =
                QStringLiteral("window-%1x%2-%3.png").arg(size.width()).arg(size.height()).arg(
                    QLatin1String(tag));
            const QImage shot = dlg.grab().toImage();
            if (shot.size() != size || !shot.save(out.filePath(name))) {
                std::fprintf(stderr, "%s: %dx%d\n", qPrintable(name), shot.width(), shot.height());
                return 1;
            }
            std::printf("%s\n", qPrintable(out.filePath(name)));
        }
    }
    return 0;
}
