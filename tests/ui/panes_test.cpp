// Drawing the pane images, and the source pane's mouse drags down to the crop
// the job receives.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <mutex>
#include <opencv2/imgproc.hpp>

#include "core/fill_job.h"
#include "core/pane_images.h"
#include "tests/ui/ui_test_util.h"
#include "ui/pane_image.h"
#include "ui/pane.h"
#include "ui/picture.h"

using namespace uitest;

namespace {

// A gray image drawn from rows of characters: '#' is 0, '.' is 255, digits d are d * 25.
cv::Mat grayFrom(std::initializer_list<const char*> rows) {
    const int h = static_cast<int>(rows.size());
    const int w = static_cast<int>(std::strlen(*rows.begin()));
    cv::Mat m(h, w, CV_8UC1);
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < w; ++x) {
            const char c = row[x];
            m.at<uint8_t>(y, x) = c == '#' ? 0 : c == '.' ? 255 : uint8_t((c - '0') * 25);
        }
        ++y;
    }
    return m;
}

// Draws with a painter onto a canvas filled with a marker colour.
QImage paintOnto(QSize canvas, const std::function<void(QPainter&)>& draw) {
    QImage image(canvas, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    QPainter p(&image);
    draw(p);
    return image;
}

constexpr QRgb kCanvas = 0xFF010203;

}  // namespace

class PanesTest : public QObject {
    Q_OBJECT
private slots:
    void assignKeepsTheChannelsAndRefusesWhatItCannotDraw();
    void rowsArePaddedToFourBytes();
    void grayPaintUsesAGrayRamp();
    void paintDrawsEveryChannelAsStored();
    void stretchedPaint();
    void drawImageCentredOffsets();
    void dragRecording();
    void dragsReachTheJobCrop();
    void dragDuringACropPreviewIsTakenAtOnce();
    void anIdleDragCropsAtOnce();
};

void PanesTest::assignKeepsTheChannelsAndRefusesWhatItCannotDraw() {
    const cv::Mat gray(3, 5, CV_8UC1, cv::Scalar(100));
    const cv::Mat colour(3, 5, CV_8UC3, cv::Scalar(10, 20, 30));
    const cv::Mat bgra(3, 5, CV_8UC4, cv::Scalar(10, 20, 30, 40));
    for (const cv::Mat* source : {&gray, &colour, &bgra}) {
        PaneImage holder;
        holder.assign(*source);
        QCOMPARE(holder.image().channels(), source->channels());
        QCOMPARE(holder.image().size(), source->size());
        QCOMPARE(cv::norm(holder.image(), *source, cv::NORM_INF), 0.0);
    }
    // Another depth is brought to 8 bits.
    PaneImage wide;
    wide.assign(cv::Mat(2, 2, CV_16UC1, cv::Scalar(300)));
    QCOMPARE(wide.image().type(), CV_8UC1);
    QCOMPARE(int(wide.image().at<uint8_t>(1, 1)), 255);

    // Nothing, two channels, or a side of 10000: the image stays as it was.
    PaneImage holder;
    holder.assign(gray);
    for (const cv::Mat& refused : {cv::Mat(), cv::Mat(2, 2, CV_8UC2), cv::Mat(1, 10000, CV_8UC1),
                                   cv::Mat(10000, 1, CV_8UC1)}) {
        holder.assign(refused);
        QCOMPARE(holder.image().size(), gray.size());
        QCOMPARE(int(holder.image().at<uint8_t>(0, 0)), 100);
    }
}

void PanesTest::rowsArePaddedToFourBytes() {
    struct Case {
        int width, channels;
        size_t stride;
    };
    const Case cases[] = {{5, 1, 8}, {8, 1, 8}, {5, 3, 16}, {3, 3, 12}, {7, 4, 28}};
    for (const Case& c : cases) {
        PaneImage holder;
        holder.assign(cv::Mat(3, c.width, CV_8UC(c.channels), cv::Scalar::all(9)));
        QCOMPARE(holder.image().step[0], c.stride);
    }
}

void PanesTest::grayPaintUsesAGrayRamp() {
    PaneImage holder;
    holder.assign(grayFrom({"#.5", "1.9"}));
    for (const QRect rect : {QRect(1, 1, 3, 2), QRect(1, 1, 6, 4)}) {
        const bool stretched = rect.width() != 3;
        const QImage out = paintOnto(QSize(7, 5), [&](QPainter& p) { holder.paintInto(p, rect); });
        const auto at = [&](int x, int y) {
            return stretched ? out.pixel(1 + 2 * x, 1 + 2 * y) : out.pixel(1 + x, 1 + y);
        };
        QCOMPARE(at(0, 0), qRgb(0, 0, 0));
        QCOMPARE(at(1, 0), qRgb(255, 255, 255));
        QCOMPARE(at(2, 0), qRgb(125, 125, 125));
        QCOMPARE(at(0, 1), qRgb(25, 25, 25));
        QCOMPARE(at(2, 1), qRgb(225, 225, 225));
        QCOMPARE(out.pixel(0, 0), kCanvas);
    }
}

// Pane images are BGR (or gray, or BGRA with the fourth byte ignored); on the
// window's 32-bit surfaces each pixel shows its own colour, whatever the
// surface's format.
void PanesTest::paintDrawsEveryChannelAsStored() {
    cv::Mat bgr(2, 3, CV_8UC3);
    const cv::Vec3b colours[2][3] = {{{10, 20, 30}, {200, 100, 0}, {0, 0, 255}},
                                     {{255, 255, 255}, {1, 2, 3}, {90, 60, 30}}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) bgr.at<cv::Vec3b>(r, c) = colours[r][c];
    cv::Mat bgra;
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    bgra.at<cv::Vec4b>(0, 0)[3] = 0;  // a fourth byte of 0 is no transparency
    auto rgbOf = [](const cv::Vec3b& v) { return qRgb(v[2], v[1], v[0]); };
    struct Case {
        const char* name;
        cv::Mat image;
        QImage::Format surface;
    };
    const Case cases[] = {
        {"BGR on RGB32", bgr, QImage::Format_RGB32},
        {"BGR on ARGB32 premultiplied", bgr, QImage::Format_ARGB32_Premultiplied},
        {"BGRA on RGB32", bgra, QImage::Format_RGB32},
        {"BGRA on ARGB32 premultiplied", bgra, QImage::Format_ARGB32_Premultiplied},
    };
    for (const Case& c : cases) {
        PaneImage holder;
        holder.assign(c.image);
        QImage out(QSize(4, 3), c.surface);
        out.fill(kCanvas);
        {
            QPainter p(&out);
            holder.paintInto(p, QRect(1, 0, 3, 2));
        }
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                QVERIFY2(out.pixel(1 + x, y) == rgbOf(colours[y][x]), c.name);
        QVERIFY2(out.pixel(0, 0) == kCanvas, c.name);
        QVERIFY2(out.pixel(3, 2) == kCanvas, c.name);
    }
}

void PanesTest::stretchedPaint() {
    PaneImage holder;
    holder.assign(grayFrom({"#.", ".#"}));
    // Twice the size: every pixel becomes a 2 x 2 block.
    const QImage big =
        paintOnto(QSize(4, 4), [&](QPainter& p) { holder.paintInto(p, QRect(0, 0, 4, 4)); });
    QCOMPARE(big.pixel(1, 1), qRgb(0, 0, 0));
    QCOMPARE(big.pixel(2, 1), qRgb(255, 255, 255));
    QCOMPARE(big.pixel(3, 3), qRgb(0, 0, 0));
    // A rectangle given right to left, bottom to top is normalised.
    const QImage flipped = paintOnto(QSize(4, 4), [&](QPainter& p) {
        holder.paintInto(p, QRect(QPoint(2, 2), QSize(-2, -2)));
    });
    QCOMPARE(flipped.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(flipped.pixel(1, 0), qRgb(255, 255, 255));
    QCOMPARE(flipped.pixel(2, 2), kCanvas);
    // Colour, 1:1.
    PaneImage colour;
    colour.assign(cv::Mat(1, 1, CV_8UC3, cv::Scalar(10, 20, 30)));
    const QImage one =
        paintOnto(QSize(1, 1), [&](QPainter& p) { colour.paintInto(p, QRect(0, 0, 1, 1)); });
    QCOMPARE(one.pixel(0, 0), qRgb(30, 20, 10));
}

void PanesTest::drawImageCentredOffsets() {
    struct Case {
        QSize client;
        cv::Size image;
        QPoint topLeft;  // where the image's first pixel lands (may be off the canvas)
    };
    const Case cases[] = {
        {{10, 6}, {10, 6}, {0, 0}},
        {{10, 6}, {4, 2}, {3, 2}},
        {{10, 6}, {5, 3}, {2, 1}},     // halves truncate
        {{10, 6}, {13, 9}, {-1, -1}},  // larger: -3 / 2 truncates toward zero
    };
    for (const Case& c : cases) {
        cv::Mat image(c.image, CV_8UC1, cv::Scalar(255));
        image.at<uint8_t>(0, 0) = 0;
        image.at<uint8_t>(c.image.height - 1, c.image.width - 1) = 0;
        const QImage out =
            paintOnto(c.client, [&](QPainter& p) { drawImageCentred(image, p, c.client); });
        const QPoint tl = c.topLeft;
        if (tl.x() >= 0 && tl.y() >= 0) {
            QCOMPARE(out.pixel(tl), qRgb(0, 0, 0));
            if (tl.x() > 0) QCOMPARE(out.pixel(tl.x() - 1, tl.y()), kCanvas);
        } else {
            QCOMPARE(out.pixel(0, 0), qRgb(255, 255, 255));
        }
        const QPoint br(tl.x() + c.image.width - 1, tl.y() + c.image.height - 1);
        if (QRect(QPoint(0, 0), c.client).contains(br)) QCOMPARE(out.pixel(br), qRgb(0, 0, 0));
    }
}

namespace {

void move(CPicture* pane, QPoint client, Qt::MouseButtons buttons) {
    const QPoint local = client + pane->contentsRect().topLeft();
    QMouseEvent event(QEvent::MouseMove, local, pane->mapToGlobal(local), Qt::NoButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(pane, &event);
}

}  // namespace

void PanesTest::dragRecording() {
    ConvertJob job;
    MainWindow dlg(job);
    auto* pane = child<CPicture>(dlg, "sourcePane");
    PaneDrag& drag = dlg.settings().drag;

    // Left: the rectangle from the last position without a button, normalised.
    move(pane, {110, 70}, Qt::NoButton);
    move(pane, {10, 20}, Qt::LeftButton);
    QVERIFY(drag.cropPending && !drag.panPending);
    QCOMPARE(QRect(QPoint(drag.left, drag.top), QPoint(drag.right, drag.bottom)),
             QRect(QPoint(10, 20), QPoint(110, 70)));
    QCOMPARE(pane->cursor().shape(), Qt::CrossCursor);
    // Pending: further moves change nothing but the cursor.
    move(pane, {200, 200}, Qt::LeftButton);
    move(pane, {300, 100}, Qt::RightButton);
    QCOMPARE(drag.right, 110);
    QVERIFY(!drag.panPending);
    QCOMPARE(pane->cursor().shape(), Qt::SizeAllCursor);

    // Right (and both buttons): a pan by the distance since the last step.
    drag = PaneDrag{};
    move(pane, {50, 50}, Qt::NoButton);
    move(pane, {88, 40}, Qt::LeftButton | Qt::RightButton);
    QVERIFY(drag.panPending && !drag.cropPending);
    QCOMPARE(drag.dx, 38);
    QCOMPARE(drag.dy, -10);
    drag.panPending = false;
    move(pane, {90, 45}, Qt::RightButton);
    QCOMPARE(drag.dx, 2);
    QCOMPARE(drag.dy, 5);

    // Outside the pane nothing is recorded.
    drag = PaneDrag{};
    move(pane, {10, 10}, Qt::NoButton);
    move(pane, {-50, 10}, Qt::LeftButton);
    QVERIFY(!drag.cropPending);
}

void PanesTest::dragsReachTheJobCrop() {
    struct Case {
        QPoint from, to;
        Qt::MouseButtons buttons;
        uint32_t startX;  // the crop's left before the drag
        uint32_t x, y, w, h;
    };
    const Case cases[] = {
        // A 380 x 240 pane over a 640 x 480 source.
        {{10, 20}, {110, 70}, Qt::LeftButton, 0, 16, 40, 168, 100},
        {{110, 70}, {10, 20}, Qt::LeftButton, 0, 16, 40, 168, 100},
        {{50, 60}, {50, 90}, Qt::LeftButton, 0, 84, 120, 1, 60},  // zero width gives 1
        {{0, 0}, {38, 0}, Qt::RightButton, 100, 164, 0, 320, 240},
        {{0, 0}, {38, 0}, Qt::RightButton, 300, 300, 0, 320, 240},  // would leave the frame
    };
    for (const Case& c : cases) {
        ConvertJob job;
        MainWindow dlg(job);
        WindowSettings& s = dlg.settings();
        s.sourceWidth = 640;
        s.sourceHeight = 480;
        s.cropX = c.startX;
        s.cropY = 0;
        s.cropWidth = 320;
        s.cropHeight = 240;
        fillJob(s, job);
        auto* pane = child<CPicture>(dlg, "sourcePane");
        move(pane, c.from, Qt::NoButton);
        move(pane, c.to, c.buttons);
        // Idle: the drag waits for the next fill and nothing changes yet.
        QCOMPARE(job.crop.load().x, c.startX);
        fillJob(s, job);
        QCOMPARE(job.crop.load().x, c.x);
        QCOMPARE(job.crop.load().y, c.y);
        QCOMPARE(job.crop.load().width, c.w);
        QCOMPARE(job.crop.load().height, c.h);
        QVERIFY(!s.drag.cropPending && !s.drag.panPending);
        // The new crop is the window's too.
        dlg.writeControls();
        QCOMPARE(edit(dlg, "cropXEdit")->text(), QString::number(c.x));
        QCOMPARE(edit(dlg, "cropWidthEdit")->text(), QString::number(c.w));
    }
}

void PanesTest::dragDuringACropPreviewIsTakenAtOnce() {
    ConvertJob job;
    MainWindow dlg(job);
    WindowSettings& s = dlg.settings();
    s.sourceWidth = 640;
    s.sourceHeight = 480;
    s.cropEnabled = true;
    dlg.writeControls();
    // As if a preview run were going: refreshProgress takes each drag step.
    job.running = true;
    job.mode = RunMode::Preview;
    auto* pane = child<CPicture>(dlg, "sourcePane");
    move(pane, {10, 20}, Qt::NoButton);
    move(pane, {110, 70}, Qt::LeftButton);
    QCOMPARE(job.crop.load().x, 16u);
    QCOMPARE(job.crop.load().width, 168u);
    move(pane, {200, 120}, Qt::LeftButton);  // the selection follows the mouse
    QCOMPARE(job.crop.load().width, 320u);
    QCOMPARE(edit(dlg, "cropWidthEdit")->text(), QStringLiteral("320"));
    // In a conversion the drag waits.
    job.mode = RunMode::ConvertNew;
    move(pane, {300, 200}, Qt::LeftButton);
    QCOMPARE(job.crop.load().width, 320u);
    QVERIFY(s.drag.cropPending);
    job.running = false;
    job.mode = RunMode::Idle;
}

void PanesTest::anIdleDragCropsAtOnce() {
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.avi"));
    QVERIFY(writeClip(clip.toStdString(), 4, 10, 640, 480));
    const auto resultOf = [](MainWindow& dlg) {
        std::lock_guard lock(dlg.panes().mutex);
        return dlg.panes().output.clone();
    };
    const auto same = [](const cv::Mat& a, const cv::Mat& b) {
        return a.size() == b.size() && cv::norm(a, b, cv::NORM_INF) == 0;
    };
    struct Case {
        const char* what;
        bool modify;
        QPoint from, to;
        Qt::MouseButtons buttons;
        // Crop fields afterwards; a drag left waiting keeps the whole frame.
        const char *x, *y, *w, *h;
    };
    const Case cases[] = {
        // A 380 x 240 pane over a 640 x 480 source whose first frame has a
        // light bar over x 0..7, y 120..359: the crop takes part of it.
        {"drawn", true, {0, 60}, {100, 110}, Qt::LeftButton, "0", "120", "168", "100"},
        {"drawn backwards", true, {100, 110}, {0, 60}, Qt::LeftButton, "0", "120", "168", "100"},
        {"waits without 修改", false, {0, 60}, {100, 110}, Qt::LeftButton, "0", "0", "640", "480"},
    };
    for (const auto& c : cases) {
        ConvertJob job;
        MainWindow dlg(job);
        chooseFiles(dlg, clip);
        if (c.modify) button(dlg, "modifyCheck")->click();
        const cv::Mat before = resultOf(dlg);
        auto* pane = child<CPicture>(dlg, "sourcePane");
        move(pane, c.from, Qt::NoButton);
        move(pane, c.to, c.buttons);
        QCOMPARE(edit(dlg, "cropXEdit")->text(), QString::fromLatin1(c.x));
        QCOMPARE(edit(dlg, "cropYEdit")->text(), QString::fromLatin1(c.y));
        QCOMPARE(edit(dlg, "cropWidthEdit")->text(), QString::fromLatin1(c.w));
        QCOMPARE(edit(dlg, "cropHeightEdit")->text(), QString::fromLatin1(c.h));
        QCOMPARE(dlg.settings().drag.cropPending, !c.modify);
        const cv::Mat after = resultOf(dlg);
        QVERIFY2(same(before, after) != c.modify, c.what);
        if (!c.modify) continue;
        // The result pane shows what the same crop typed in shows.
        ConvertJob typedJob;
        MainWindow typed(typedJob);
        chooseFiles(typed, clip);
        button(typed, "modifyCheck")->click();
        setQuietly(edit(typed, "cropXEdit"), QString::fromLatin1(c.x));
        setQuietly(edit(typed, "cropYEdit"), QString::fromLatin1(c.y));
        setQuietly(edit(typed, "cropWidthEdit"), QString::fromLatin1(c.w));
        setQuietly(edit(typed, "cropHeightEdit"), QString::fromLatin1(c.h));
        QVERIFY(typed.readControls());
        typed.rebinariseStill();
        QVERIFY2(same(after, resultOf(typed)), c.what);
        // Moved with the right button off the bar: the crop follows, and so does the pane.
        move(pane, {200, 100}, Qt::NoButton);
        move(pane, {238, 100}, Qt::RightButton);
        QCOMPARE(edit(dlg, "cropXEdit")->text(), QStringLiteral("64"));
        QCOMPARE(edit(dlg, "cropYEdit")->text(), QString::fromLatin1(c.y));
        QVERIFY2(!same(after, resultOf(dlg)), c.what);
    }
}

QTEST_MAIN(PanesTest)
#include "panes_test.moc"
