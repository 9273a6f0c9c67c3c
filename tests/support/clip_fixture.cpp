#include "tests/support/clip_fixture.h"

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

TempDir::TempDir() {
    static std::mt19937_64 rng{std::random_device{}()};
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto candidate = base / ("glyphex-test-" + std::to_string(rng()));
        if (std::filesystem::create_directory(candidate)) {
            root_ = candidate.string();
            return;
        }
    }
}

TempDir::~TempDir() {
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
    for (size_t start = 0; start + frameBytes <= bytes.size(); start += frameBytes) {
        int number = 0;
        const int y = kTraceHeight * 3 / 4;
        for (int k = 0; k < 8; ++k) {
            const int x = k * (kTraceWidth / 8) + kTraceWidth / 16;
            const bool dark = (bytes[start + y * rowBytes + x / 8] >> (x % 8)) & 1;
            if (dark) number |= 1 << k;
        }
        numbers.push_back(number);
    }
    return numbers;
}

}  // namespace fixture
