/*
 * Keeps one picture in memory, fills it from files or other matrices, and paints it through Qt.
 * Reading goes from load to AssignImage, which has AllocateImage shape the buffer and convertInto
 * fill it. Painting copies pixels one to one through BlitToDevice when the sizes match, and
 * otherwise scales a view from asQImage. The pixels belong to storage_, while image_ is a header
 * over them, so the two are replaced and released together. origin_ 1 marks bottom-up rows, which
 * are flipped when drawn.
 */
#include "ui/cvv_image.h"

#include <QLabel>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <algorithm>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// Negative keeps the file's own channels and depth, 0 asks for gray, and a positive mode asks for
// 3-channel colour.
int imreadFlag(int colourMode) {
    if (colourMode < 0) return cv::IMREAD_UNCHANGED;
    return colourMode == 0 ? cv::IMREAD_GRAYSCALE : cv::IMREAD_COLOR;
}

// An OpenCV exception becomes an empty matrix, so callers have a single failure to test for.
cv::Mat load(const std::string& path, int colourMode) {
    try {
        return cv::imread(path, imreadFlag(colourMode));
    } catch (const cv::Exception&) {
        return {};
    }
}

// Indexed8 pixels are palette indices, so gray level i needs entry i to be that gray. The table is
// built once, on first use.
const QList<QRgb>& grayRamp() {
    static const QList<QRgb> ramp = [] {
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i) table[i] = qRgb(i, i, i);
        return table;
    }();
    return ramp;
}

// Converts between channel counts as the library's image conversion does.
void convertInto(const cv::Mat& source, cv::Mat& target) {
    cv::Mat eight;
    if (source.depth() != CV_8U) {
        // Values are saturated, not scaled: a 16-bit 1000 becomes 255.
        source.convertTo(eight, CV_8U);
    } else {
        eight = source;
    }
    const int from = eight.channels(), to = target.channels();
    if (from == to) {
        // The target already has this size and type, so the copy lands in its existing buffer and
        // image_ keeps pointing into storage_.
        eight.copyTo(target);
        return;
    }
    static const int codes[5][5] = {
        {},
        {0, 0, 0, cv::COLOR_GRAY2BGR, cv::COLOR_GRAY2BGRA},
        {},
        {0, cv::COLOR_BGR2GRAY, 0, 0, cv::COLOR_BGR2BGRA},
        {0, cv::COLOR_BGRA2GRAY, 0, cv::COLOR_BGRA2BGR, 0},
    };
    if (from > 4 || to > 4 || codes[from][to] == 0) return;
    cv::cvtColor(eight, target, codes[from][to]);
}

}  // namespace

CvvImage::~CvvImage() { DropImage(); }

int CvvImage::BitsPerPixel() const {
    if (image_.empty()) return 0;
    return static_cast<int>(image_.elemSize1() * 8) * image_.channels();
}

bool CvvImage::AllocateImage(int width, int height, int bitsPerPixel, int origin) {
    // The unsigned cast turns a negative size into a huge one, so one comparison rejects both
    // negatives and sizes from 10000 up.
    if ((bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) ||
        static_cast<unsigned>(width) >= 10000 || static_cast<unsigned>(height) >= 10000 ||
        (origin != 0 && origin != 1)) {
        return false;
    }
    // A buffer of the same shape is reused with its old pixels still in it; callers overwrite
    // them.
    if (image_.empty() || BitsPerPixel() != bitsPerPixel || image_.cols != width ||
        image_.rows != height) {
        DropImage();
        const int channels = bitsPerPixel / 8;
        // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and get 16.
        const int stride = (width * channels + 3) & ~3;
        storage_.create(height, std::max(stride, 1), CV_8UC1);
        // This header does not own the pixels, so storage_ must outlive it.
        image_ =
            cv::Mat(height, width, CV_8UC(channels), storage_.data, static_cast<size_t>(stride));
    }
    origin_ = origin ? 1 : 0;
    return !image_.empty();
}

bool CvvImage::ReadFromFile(const std::string& path, int colourMode) {
    const cv::Mat loaded = load(path, colourMode);
    // A failed load returns before the held picture is touched.
    if (loaded.empty()) return false;
    AssignImage(loaded, colourMode);
    return true;
}

bool CvvImage::ReadRectFromFile(const std::string& path, int colourMode, int left, int top,
                                int right, int bottom) {
    // Right and bottom are exclusive. Equal edges give a zero size, which reads the whole picture,
    // and reversed edges fail.
    return ReadAreaFromFile(path, colourMode, left, top, right - left, bottom - top);
}

bool CvvImage::ReadAreaFromFile(const std::string& path, int colourMode, int x, int y, int width,
                                int height) {
    if (width < 0 || height < 0) return false;
    const cv::Mat loaded = load(path, colourMode);
    if (loaded.empty()) return false;
    // A zero width or height means the whole picture, whatever x and y say.
    if (width == 0 || height == 0) {
        AssignImage(loaded, colourMode);
        return true;
    }
    // The part left of the picture is cut off: x -10 with width 50 becomes x 0 with width 40.
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    const cv::Rect area = cv::Rect(x, y, width, height) & cv::Rect(0, 0, loaded.cols, loaded.rows);
    if (area.empty()) return false;
    // The area shares the loaded pixels, which AssignImage copies before loaded goes away.
    AssignImage(loaded(area), colourMode);
    return true;
}

bool CvvImage::WriteToFile(const std::string& path) {
    if (image_.empty()) return false;
    try {
        return cv::imwrite(path, image_);
    } catch (const cv::Exception&) {
        return false;
    }
}

void CvvImage::AssignImage(const cv::Mat& source, int colourMode, int origin) {
    if (source.empty() || source.data == nullptr) return;
    const int sourceChannels = source.channels();
    int channels;
    if (colourMode < 0) {
        channels = sourceChannels == 1 ? 1 : sourceChannels;
    } else if (colourMode == 0) {
        channels = 1;
    } else {
        // Gray is widened to 3 channels, while a 4-channel source keeps its fourth.
        channels = sourceChannels > 1 ? sourceChannels : 3;
    }
    // A channel count AllocateImage refuses, such as 2, leaves the held picture as it was.
    if (AllocateImage(source.cols, source.rows, channels * 8, origin)) convertInto(source, image_);
}

void CvvImage::AssignHolder(const CvvImage& other, int colourMode) {
    if (!other.image_.empty()) AssignImage(other.image_, colourMode, other.origin_);
}

void CvvImage::DropImage() {
    image_.release();
    storage_.release();
}

void CvvImage::PaintColour(uint32_t colour) {
    if (image_.empty()) return;
    // The low byte goes to the first channel, blue: 0xFF8000 sets blue 0, green 128 and red 255. A
    // gray image takes the low byte alone.
    image_.setTo(cv::Scalar(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF,
                            (colour >> 24) & 0xFF));
}

QImage CvvImage::asQImage() const {
    if (image_.empty() || image_.depth() != CV_8U) return {};
    QImage::Format format;
    switch (image_.channels()) {
        case 1:
            format = QImage::Format_Indexed8;
            break;
        case 3:
            format = QImage::Format_BGR888;
            break;
        case 4:
            format = QImage::Format_RGB32;
            break;
        default:
            return {};
    }
    // The view borrows the pixels, so it must not outlive the buffer. The step is passed because
    // rows are padded, and they stay in memory order, leaving the flip to the caller.
    QImage view(image_.data, image_.cols, image_.rows, static_cast<qsizetype>(image_.step), format);
    if (format == QImage::Format_Indexed8) view.setColorTable(grayRamp());
    return view;
}

void CvvImage::BlitToDevice(QPainter& surface, int x, int y, int width, int height, int fromX,
                            int fromY) {
    if (image_.empty() || image_.depth() != CV_8U) return;
    // The start is held inside the picture, then the size is cut to what remains: from column 90
    // of 100, a width of 50 becomes 10.
    fromX = std::min(image_.cols - 1, std::max(fromX, 0));
    fromY = std::min(image_.rows - 1, std::max(fromY, 0));
    width = std::max(0, std::min(width, image_.cols - fromX));
    height = std::max(0, std::min(height, image_.rows - fromY));
    if (width == 0 || height == 0 ||
        (image_.channels() != 1 && image_.channels() != 3 && image_.channels() != 4))
        return;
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
    QImage view(bgrx.data, bgrx.cols, bgrx.rows, static_cast<qsizetype>(bgrx.step),
                QImage::Format_RGB32);
    // Bottom-up rows: the first row in memory is the bottom row on screen.
    if (origin_ == 1) view = view.mirrored(false, true);
    // Drawn before returning because view may borrow the local bgrx. After a flip, fromY counts
    // from the top row on screen.
    surface.drawImage(QPoint(x, y), view, QRect(fromX, fromY, width, height));
}

void CvvImage::DisplayInNamedWindow(const QString& name) {
    // A closed label deletes itself, which clears its QPointer, so the next call under that name
    // makes a new window.
    static QMap<QString, QPointer<QLabel>> windows;
    const QImage view = asQImage();
    if (view.isNull()) return;
    QPointer<QLabel>& label = windows[name];
    if (!label) {
        label = new QLabel;
        label->setAttribute(Qt::WA_DeleteOnClose);
        label->setWindowTitle(name);
    }
    label->setPixmap(QPixmap::fromImage(origin_ == 1 ? view.mirrored(false, true) : view));
    label->adjustSize();
    label->show();
}

void CvvImage::PaintIntoRect(QPainter& surface, const QRect& rect) {
    if (rect.isNull() || image_.empty() || image_.depth() != CV_8U || image_.data == nullptr) {
        return;
    }
    const QRect area(0, 0, image_.cols, image_.rows);
    // A negative width or height extends back from the corner: left 100 with width -30 covers 70
    // to 100.
    const int x = std::min(rect.left(), rect.left() + rect.width());
    const int y = std::min(rect.top(), rect.top() + rect.height());
    const int width = std::abs(rect.width()), height = std::abs(rect.height());
    if (width == area.width() && height == area.height()) {
        BlitToDevice(surface, x, y, width, height, area.x(), area.y());
        return;
    }
    QImage view = asQImage();
    if (view.isNull()) return;
    if (origin_ == 1) view = view.mirrored(false, true);
    surface.save();
    // Smoothing is used just when the width shrinks; enlarged pixels keep hard edges. The
    // surrounding save and restore keep this hint from leaking into the caller's painter.
    surface.setRenderHint(QPainter::SmoothPixmapTransform, area.width() > width);
    surface.drawImage(QRect(x, y, width, height), view, area);
    surface.restore();
}
