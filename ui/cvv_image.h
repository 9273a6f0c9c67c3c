#pragma once
// A holder of at most one 8-bit image that draws it with a QPainter: 1:1 when
// the target rectangle has the image's size, stretched otherwise. Rows are kept
// padded to a multiple of 4 bytes, the layout the drawing hands to Qt as is.
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <opencv2/core.hpp>
#include <string>

class CvvImage {
public:
    CvvImage() = default;
    CvvImage(const CvvImage&) = delete;
    CvvImage& operator=(const CvvImage&) = delete;
    virtual ~CvvImage();

    // Makes sure an image of that size and depth (8, 24 or 32 bits) is held;
    // origin 1 means bottom-up rows. False for other depths, sizes of 10000 or
    // more, or another origin.
    virtual bool AllocateImage(int width, int height, int bitsPerPixel, int origin);
    // colourMode: negative keeps the file's kind, 0 asks for gray, positive for colour.
    virtual bool ReadFromFile(const std::string& path, int colourMode);
    virtual bool ReadRectFromFile(const std::string& path, int colourMode, int left, int top,
                                  int right, int bottom);
    // A width or height of 0 means the whole image.
    virtual bool ReadAreaFromFile(const std::string& path, int colourMode, int x, int y, int width,
                                  int height);
    virtual bool WriteToFile(const std::string& path);
    virtual void AssignImage(const cv::Mat& source, int colourMode, int origin = 0);
    virtual void AssignHolder(const CvvImage& other, int colourMode);
    virtual void DropImage();
    // Channel 0 from the lowest byte of colour, channel 1 from the next, and so on.
    virtual void PaintColour(uint32_t colour);
    // 1:1 copy of the area from (fromX, fromY) to (x, y), cut to the image.
    virtual void BlitToDevice(QPainter& surface, int x, int y, int width, int height, int fromX,
                              int fromY);
    // Shows the image in a small top-level window of that title.
    virtual void DisplayInNamedWindow(const QString& name);
    virtual void PaintIntoRect(QPainter& surface, const QRect& rect);

    // Depth times channels; 0 without an image.
    int BitsPerPixel() const;
    const cv::Mat& image() const { return image_; }
    int origin() const { return origin_; }
    // The held pixels as Qt sees them: format, stride and (for gray) the colour
    // table of a gray ramp. Shares the pixels; null without an image.
    QImage asQImage() const;

private:
    cv::Mat storage_;  // owns the padded rows
    cv::Mat image_;    // the held image: a view of storage_ without the padding
    int origin_ = 0;
};
