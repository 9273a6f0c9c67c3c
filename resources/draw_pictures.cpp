// Draws the two pictures the program carries: the 380 x 240 start-up picture
// shown in the preview panes before a source is opened, and the application
// icon. The PNGs are checked in; run this only to change them:
//   cmake --build <dir> --target glyphex_draw_pictures
//   <dir>/resources/glyphex_draw_pictures <this folder>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cmath>
#include <cstdio>

namespace {

// Squares of 9 pixels between white lines of 1 pixel: 38 x 24 cells fill the
// picture exactly. Hue runs across, shade runs down, with a gentle wave so
// neighbouring rows do not repeat the same colours.
void drawGrid(QPainter& p, int width, int height) {
    p.fillRect(0, 0, width, height, Qt::white);
    constexpr int cell = 10;
    const int cols = width / cell, rows = height / cell;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const double wave = 0.5 + 0.5 * std::sin(c * 0.45 + r * 0.3);
            const int hue = (c * 360 / cols + r * 7) % 360;
            const int saturation = 120 + static_cast<int>(135 * wave);
            const int value = 255 - (r * 170 / rows);
            p.fillRect(c * cell + 1, r * cell + 1, cell - 1, cell - 1,
                       QColor::fromHsv(hue, saturation, value));
        }
    }
}

void drawOutlinedText(QPainter& p, const QString& text, const QFont& font, QPointF baseline,
                      qreal outline) {
    QPainterPath path;
    path.addText(baseline, font, text);
    p.setRenderHint(QPainter::Antialiasing);
    p.strokePath(path,
                 QPen(QColor(20, 20, 30), outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(path, Qt::white);
}

QImage startupPicture() {
    QImage image(380, 240, QImage::Format_ARGB32);
    QPainter p(&image);
    drawGrid(p, image.width(), image.height());

    QFont title(QStringLiteral("DejaVu Sans"), 10, QFont::Bold);
    title.setPixelSize(64);
    const QString name = QStringLiteral("Glyphex");
    const qreal nameWidth = QFontMetricsF(title).horizontalAdvance(name);
    drawOutlinedText(p, name, title, QPointF((image.width() - nameWidth) / 2, 142), 8);

    QFont credit(QStringLiteral("DejaVu Sans"), 10, QFont::Bold);
    credit.setPixelSize(12);
    const QString by = QStringLiteral("by  Tavrin");
    const qreal byWidth = QFontMetricsF(credit).horizontalAdvance(by);
    drawOutlinedText(p, by, credit, QPointF(image.width() - byWidth - 6, image.height() - 6), 2.5);
    return image;
}

// A small LCD panel with a few lit pixels forming a "G", on a rounded body.
QImage icon() {
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 48, 64));
    p.drawRoundedRect(QRectF(8, 28, 240, 200), 28, 28);
    p.setBrush(QColor(150, 200, 80));
    p.drawRect(QRectF(32, 52, 192, 152));

    static const char* const glyph[] = {
        ".#####.",  //
        "#.....#",  //
        "#......",  //
        "#..####",  //
        "#.....#",  //
        "#.....#",  //
        ".#####.",  //
    };
    constexpr double dot = 18, gap = 3;
    const double left = 128 - 3.5 * (dot + gap), top = 128 - 3.5 * (dot + gap);
    p.setBrush(QColor(20, 30, 20));
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 7; ++c) {
            if (glyph[r][c] == '#') {
                p.drawRect(QRectF(left + c * (dot + gap), top + r * (dot + gap), dot, dot));
            }
        }
    }
    return image;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Needs no screen: text and shapes are drawn into images only.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const bool ok = startupPicture().save(dir + QStringLiteral("/startup.png"), "PNG") &&
                    icon().save(dir + QStringLiteral("/glyphex.png"), "PNG");
    if (!ok) std::fprintf(stderr, "cannot write the pictures into %s\n", argv[argc > 1 ? 1 : 0]);
    return ok ? 0 : 1;
}
