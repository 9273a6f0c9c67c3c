#pragma once
// The rule code explained: what each of its four parts says, and a drawing of
// how the current rule gathers the pixels of a small frame into bytes.
#include <QDialog>
#include <QWidget>
#include <vector>

#include "core/rule_code.h"

// The drawing: one cell a pixel, the bytes told apart by their shade, each
// cell numbered with its bit, the first bytes' numbers at their first pixel.
class ByteLayoutView : public QWidget {
    Q_OBJECT
public:
    ByteLayoutView(const ModuloRule& rule, int width, int height, QWidget* parent = nullptr);
    const std::vector<PixelPlace>& places() const { return places_; }
    QSize sizeHint() const override;

    // Where a cell's texts are written, in their fonts: the bit at the
    // bottom right, its byte's number (on the byte's first pixel) at the top
    // left, so the two never cover each other.
    QFont bitFont() const;
    QFont byteFont() const;
    static QRect bitPlace(const QRect& cell);
    static QRect bytePlace(const QRect& cell);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<PixelPlace> places_;
    int width_, height_;
};

class CRuleHelpDlg : public QDialog {
    Q_OBJECT
public:
    CRuleHelpDlg(const ModuloRule& rule, QWidget* parent = nullptr);
    ByteLayoutView* layoutView() const { return view_; }

private:
    ByteLayoutView* view_;
};
