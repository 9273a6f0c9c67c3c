/*
 * Builds a help dialog for one modulo rule: a text with the rule's code filled in, above a picture
 * of a 16x16 frame packed under that rule. The pixel-to-byte mapping is computed once, when the
 * view is built, and painting only reads it, so a changed rule needs a new dialog. The size hint,
 * the text places and the painting all depend on the same cell size.
 */
#include "ui/rule_help_dlg.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/ui_texts.h"

namespace {

constexpr int kCell = 26;  // pixels a drawn frame pixel takes

constexpr char kRuleHelpCaption[] = QT_TRANSLATE_NOOP("Glyphex", "取模规则说明");
constexpr char kRuleHelpText[] = QT_TRANSLATE_NOOP(
    "Glyphex",
    "取模规则代码有四段, 如 MHBH-LURD-L-N:\n"
    "第一段, 扫描方式: MHBH 字节沿行排, 一行接一行; MVBV 字节沿列排, 一列接一列; "
    "MHBV 每 8 行为一带, 字节是带里的一列 (页模式, 如 SSD1306); "
    "MVBH 每 8 列为一带, 字节是带里的一行。\n"
    "第二段, 扫描方向 (起点角和走向): LURD 从左上开始, RULD 从右上, LDRU 从左下, RDLU 从右下。\n"
    "第三段, 位序: L 先取的像素放在最低位 (bit 0), M 放在最高位 (bit 7)。\n"
    "第四段, 像素顺序: N 正常, 只出现在代码里。\n"
    "写入的 1 位是暗像素; 点亮 1 位的面板 (OLED) 需要勾选“反相”。\n"
    "下图是当前规则 %1 下 16x16 帧的前几个字节: 同一深浅的格子是同一个字节, "
    "格中数字是位号 (7 为最高位), 字节号写在它的第一个像素上。");

}  // namespace

// Painting reads places_ at y * width + x, so pixelPlaces has to give width * height entries, row
// by row.
ByteLayoutView::ByteLayoutView(const ModuloRule& rule, int width, int height, QWidget* parent)
    : QWidget(parent), places_(pixelPlaces(rule, width, height)), width_(width), height_(height) {
    setObjectName(QStringLiteral("byteLayoutView"));
    setMinimumSize(sizeHint());
}

// The extra pixel holds the last grid line, which drawRect puts one past the cell's width: 16
// cells of 26 pixels need 417, not 416.
QSize ByteLayoutView::sizeHint() const { return {width_ * kCell + 1, height_ * kCell + 1}; }

QFont ByteLayoutView::bitFont() const {
    QFont f = font();
    f.setPixelSize(10);
    return f;
}

QFont ByteLayoutView::byteFont() const {
    QFont f = font();
    f.setPixelSize(9);
    f.setBold(true);
    return f;
}

// For the cell at 0,0 this covers x 13 to 23 and y 13 to 24, while bytePlace covers x 2 to 12 and
// y 1 to 12.
QRect ByteLayoutView::bitPlace(const QRect& cell) {
    return cell.adjusted(kCell / 2, kCell / 2, -2, -1);
}

QRect ByteLayoutView::bytePlace(const QRect& cell) {
    return cell.adjusted(2, 1, -kCell / 2, -kCell / 2);
}

void ByteLayoutView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFont bit = bitFont(), byte = byteFont();
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const PixelPlace& p = places_[static_cast<size_t>(y) * width_ + x];
            const QRect cell(x * kCell, y * kCell, kCell, kCell);
            // Four shades in turn tell neighbouring bytes apart.
            static const QColor shades[] = {QColor(255, 214, 140), QColor(150, 200, 255),
                                            QColor(180, 235, 170), QColor(240, 170, 200)};
            // Bytes 1 and 5 share a shade, as 5 % 4 is 1. A negative byte is tested first because
            // its remainder could be a negative index.
            painter.fillRect(cell, p.byte < 0 ? Qt::white : shades[p.byte % 4]);
            painter.setPen(QColor(120, 120, 120));
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            painter.setFont(bit);
            painter.drawText(bitPlace(cell), Qt::AlignRight | Qt::AlignBottom,
                             QString::number(p.bit));
            // The byte's number on its first pixel in reading order.
            const bool first = p.byte >= 0 &&
                               std::none_of(places_.begin(), places_.begin() + (y * width_ + x),
                                            [&](const PixelPlace& q) { return q.byte == p.byte; });
            // The search covers the cells already passed, so the number lands on the byte's
            // topmost, then leftmost pixel, whichever corner the rule starts from. Bytes from 8 on
            // show only their shade.
            if (first && p.byte < 8) {
                painter.setPen(QColor(160, 0, 0));
                painter.setFont(byte);
                painter.drawText(bytePlace(cell), Qt::AlignLeft | Qt::AlignTop,
                                 QString::number(p.byte));
            }
        }
    }
}

CRuleHelpDlg::CRuleHelpDlg(const ModuloRule& rule, QWidget* parent) : QDialog(parent) {
    setWindowTitle(uiText(kRuleHelpCaption));
    // The code goes in after the lookup, because a translation is found by the unfilled source
    // text.
    auto* text = new QLabel(uiText(kRuleHelpText).arg(QString::fromStdString(ruleCode(rule))), this);
    text->setObjectName(QStringLiteral("ruleHelpText"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    view_ = new ByteLayoutView(rule, 16, 16, this);
    auto* ok = new QPushButton(uiText(kOkText), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(view_, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    text->setMinimumWidth(view_->sizeHint().width());
}
