#include "ui/pane_image.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace {

const QList<QRgb>& grayRamp() {
    static const QList<QRgb> ramp = [] {
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i) table[i] = qRgb(i, i, i);
        return table;
    }();
    return ramp;
}

}  // namespace

bool PaneImage::allocate(int width, int height, int channels) {
    if (channels != 1 && channels != 3 && channels != 4) return false;
    if (static_cast<unsigned>(width) >= 10000 || static_cast<unsigned>(height) >= 10000)
        return false;
    if (image_.empty() || image_.channels() != channels || image_.cols != width ||
        image_.rows != height) {
        const int stride = (width * channels + 3) & ~3;
        storage_.create(height, std::max(stride, 1), CV_8UC1);
        image_ =
            cv::Mat(height, width, CV_8UC(channels), storage_.data, static_cast<size_t>(stride));
    }
    return !image_.empty();
}

void PaneImage::assign(const cv::Mat& frame) {
    if (frame.empty() || frame.data == nullptr) return;
    if (!allocate(frame.cols, frame.rows, frame.channels())) return;
    if (frame.depth() == CV_8U) {
        frame.copyTo(image_);
    } else {
        frame.convertTo(image_, CV_8U);
    }
}

QImage PaneImage::asQImage() const {
    QImage::Format format;
    switch (image_.channels()) {
        case 1:
            format = QImage::Format_Indexed8;
            break;
        case 3:
            format = QImage::Format_BGR888;
            break;
        default:
            format = QImage::Format_RGB32;
    }
    QImage view(image_.data, image_.cols, image_.rows, static_cast<qsizetype>(image_.step), format);
    if (format == QImage::Format_Indexed8) view.setColorTable(grayRamp());
    return view;
}

void PaneImage::blit(QPainter& surface, int x, int y) const {
    // The surface is 32-bit: an image handed over as 32-bit BGRX (Qt's RGB32)
    // is copied onto it as it is, where Qt would convert a 24-bit or gray one
    // pixel by pixel, on every pane repaint of a run. The same pixels either way.
    cv::Mat bgrx;
    if (image_.channels() == 4) {
        // The fourth byte is no alpha here, but Qt reads RGB32's as one.
        cv::bitwise_or(image_, cv::Scalar(0, 0, 0, 255), bgrx);
    } else {
        cv::cvtColor(image_, bgrx,
                     image_.channels() == 1 ? cv::COLOR_GRAY2BGRA : cv::COLOR_BGR2BGRA);
    }
    const QImage view(bgrx.data, bgrx.cols, bgrx.rows, static_cast<qsizetype>(bgrx.step),
                      QImage::Format_RGB32);
    surface.drawImage(QPoint(x, y), view);
}

void PaneImage::paintInto(QPainter& surface, const QRect& rect) const {
    if (rect.isNull() || image_.empty()) return;
    const QRect area(0, 0, image_.cols, image_.rows);
    const int x = std::min(rect.left(), rect.left() + rect.width());
    const int y = std::min(rect.top(), rect.top() + rect.height());
    const int width = std::abs(rect.width()), height = std::abs(rect.height());
    if (width == area.width() && height == area.height()) {
        blit(surface, x, y);
        return;
    }
    surface.save();
    surface.setRenderHint(QPainter::SmoothPixmapTransform, area.width() > width);
    surface.drawImage(QRect(x, y, width, height), asQImage(), area);
    surface.restore();
}
