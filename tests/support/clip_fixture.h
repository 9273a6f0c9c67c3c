#pragma once
// Test clips drawn in code. Frame i (from 1) shows the bits of i as eight
// vertical bars across the lower half of the picture: bar k is black when bit
// k of i is set, white otherwise. The upper half stays mid-gray, clear of the
// frame mark, so any output frame can be traced back to its input frame.
#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace fixture {

cv::Mat numberedFrame(int number, cv::Size size);

// Writes frames first..first+count-1 as an MJPG AVI at the given rate; returns
// false when the writer cannot be opened.
bool writeNumberedClip(const std::string& path, int count, double fps, cv::Size size = {160, 120});

// Frame i of a clip in colour with fine detail: a diagonal colour gradient that
// moves with i, a disc crossing it and lines of text, so every decoder and
// colour conversion has chroma and edges to get right.
cv::Mat movingFrame(int number, cv::Size size);

// Writes frames 1..count of movingFrame with the given four-character codec
// (the container follows the path's extension); false when the installed
// writer cannot make that codec.
bool writeMovingClip(const std::string& path, const char* fourcc, int count, double fps,
                     cv::Size size);

// A directory of its own under the system temp folder, removed with
// everything in it on destruction. Names are UTF-8.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // A path inside the directory; nothing is made.
    std::string file(const std::string& name) const;
    // A folder inside the directory, made.
    std::string folder(const std::string& name) const;
    const std::string& root() const { return root_; }

private:
    std::string root_;
};

std::vector<uint8_t> readFile(const std::string& path);
std::string readText(const std::string& path);  // the same bytes as a string

// For frames packed MHBH, LURD, LsbFirst at 64 x 32 from numberedFrame input
// (scaled, thresholded at 128): the input number of every frame in the bytes.
inline constexpr int kTraceWidth = 64, kTraceHeight = 32;
std::vector<int> traceRawFrames(const std::vector<uint8_t>& bytes);

}  // namespace fixture
