#pragma once
// A copy of a pane's frame (gray, BGR, or BGRA with the fourth byte ignored),
// drawn with a QPainter: 1:1 when the target rectangle has the image's size,
// stretched otherwise. Rows are kept padded to a multiple of 4 bytes, the
// layout the drawing hands to Qt as is.
#include <QImage>
#include <QPainter>
#include <QRect>
#include <opencv2/core.hpp>

class PaneImage {
public:
    // Copies frame, keeping its channels; an empty frame, or one of 10000
    // pixels or more a side, leaves the image as it was.
    void assign(const cv::Mat& frame);
    void paintInto(QPainter& surface, const QRect& rect) const;
    const cv::Mat& image() const { return image_; }

private:
    bool allocate(int width, int height, int channels);
    void blit(QPainter& surface, int x, int y) const;
    // The pixels as Qt sees them, shared; gray with a gray ramp.
    QImage asQImage() const;

    cv::Mat storage_;  // owns the padded rows
    cv::Mat image_;    // a view of storage_ without the padding
};
