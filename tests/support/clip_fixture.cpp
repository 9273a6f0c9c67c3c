/*
 * Draws test pictures that carry their own number, writes them as clips, and reads the numbers
 * back from packed output. numberedFrame paints the low eight bits of a number as bars, and
 * traceRawFrames samples one pixel per bar, so the bar layout in the two must change together.
 * Both clip writers number their frames from 1. TempDir gives each test a directory of its own,
 * which goes away with the object.
 */
#include "tests/support/clip_fixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <random>

namespace fixture {

cv::Mat numberedFrame(int number, cv::Size size) {
    cv::Mat frame(size, CV_8UC3, cv::Scalar::all(128));
    // Integer division: a width that is no multiple of 8 leaves a gray strip at the right. Only
    // eight bits are drawn, so number 256 looks the same as 0.
    const int barWidth = size.width / 8;
    for (int k = 0; k < 8; ++k) {
        const bool set = (number >> k) & 1;
        cv::rectangle(frame, cv::Rect(k * barWidth, size.height / 2, barWidth, size.height / 2),
                      set ? cv::Scalar::all(0) : cv::Scalar::all(255), cv::FILLED);
    }
    return frame;
}

bool writeNumberedClip(const std::string& path, int count, double fps, cv::Size size) {
    cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps, size);
    if (!writer.isOpened()) return false;
    for (int i = 1; i <= count; ++i) writer.write(numberedFrame(i, size));
    return true;
}

cv::Mat movingFrame(int number, cv::Size size) {
    cv::Mat frame(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y) {
        auto* p = frame.ptr<cv::Vec3b>(y);
        for (int x = 0; x < size.width; ++x)
            p[x] = cv::Vec3b(static_cast<uint8_t>((x + 3 * number) & 255),
                             static_cast<uint8_t>((y * 2 + x / 2) & 255),
                             static_cast<uint8_t>((x + y + 7 * number) & 255));
    }
    // The modulo brings the disc back in at the left: at width 160, frame 13 gives 169 % 160 = 9.
    // The max keeps the divisor above zero.
    const cv::Point centre((number * 13) % std::max(1, size.width), size.height / 2);
    cv::circle(frame, centre, std::max(2, size.height / 5), cv::Scalar(20, 200, 60), cv::FILLED);
    cv::putText(frame, "Glyphex " + std::to_string(number), cv::Point(4, size.height - 8),
                cv::FONT_HERSHEY_SIMPLEX, 0.8, cv::Scalar(250, 250, 250), 2);
    return frame;
}

bool writeMovingClip(const std::string& path, const char* fourcc, int count, double fps,
                     cv::Size size) {
    cv::VideoWriter writer;
    // OpenCV can report an unusable codec by returning false or by throwing; both end as false
    // here.
    try {
        if (!writer.open(path, cv::CAP_FFMPEG,
                         cv::VideoWriter::fourcc(fourcc[0], fourcc[1], fourcc[2], fourcc[3]), fps,
                         size) ||
            !writer.isOpened())
            return false;
    } catch (const cv::Exception&) {
        return false;
    }
    for (int i = 1; i <= count; ++i) writer.write(movingFrame(i, size));
    return true;
}

TempDir::TempDir() {
    static std::mt19937_64 rng{std::random_device{}()};
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto candidate = base / ("glyphex-test-" + std::to_string(rng()));
        // create_directory returns false when the name is taken, and the loop then draws another
        // number. Other errors throw, so they cannot keep the loop going.
        if (std::filesystem::create_directory(candidate)) {
            root_ = candidate.string();
            return;
        }
    }
}

TempDir::~TempDir() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::string TempDir::file(const std::string& name) const {
    return (std::filesystem::path(root_) / name).string();
}

std::string TempDir::folder(const std::string& name) const {
    const std::filesystem::path p = std::filesystem::path(root_) / name;
    std::filesystem::create_directories(p);
    return p.string();
}

std::vector<uint8_t> readFile(const std::string& path) {
    // A file that cannot be opened reads as empty, without an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<int> traceRawFrames(const std::vector<uint8_t>& bytes) {
    constexpr int rowBytes = kTraceWidth / 8;
    constexpr size_t frameBytes = rowBytes * kTraceHeight;
    std::vector<int> numbers;
    // A frame takes 8 x 32 = 256 bytes; an incomplete frame at the end is dropped.
    for (size_t start = 0; start + frameBytes <= bytes.size(); start += frameBytes) {
        int number = 0;
        const int y = kTraceHeight * 3 / 4;
        for (int k = 0; k < 8; ++k) {
            const int x = k * (kTraceWidth / 8) + kTraceWidth / 16;
            // Row 24 is the middle of the lower half and x the middle of bar k, away from blurred
            // edges. The leftmost pixel is the lowest bit, so bar k is bit 4 of byte 192 + k:
            // number 5 sets it in bytes 192 and 194.
            const bool dark = (bytes[start + y * rowBytes + x / 8] >> (x % 8)) & 1;
            if (dark) number |= 1 << k;
        }
        numbers.push_back(number);
    }
    return numbers;
}

}  // namespace fixture
