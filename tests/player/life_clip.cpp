// life_clip PATH FPS SECONDS: writes Conway's Game of Life on a 128 x 64
// torus, a cell a pixel, as an MJPG AVI: nearly every frame changes all over
// the panel, the busiest clip a player meets. The start is a fixed
// pseudo-random soup, so every run writes the same clip.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: life_clip PATH FPS SECONDS\n");
        return 2;
    }
    const double fps = std::atof(argv[2]), seconds = std::atof(argv[3]);
    if (!(fps > 0) || !(seconds > 0)) return 2;
    constexpr int kWidth = 128, kHeight = 64;
    std::vector<uint8_t> cells(kWidth * kHeight), next(cells.size());
    uint32_t seed = 12345;
    for (uint8_t& c : cells) {
        seed = seed * 1664525u + 1013904223u;
        c = (seed >> 24) < 26;  // about a tenth alive
    }
    cv::VideoWriter writer(argv[1], cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), fps,
                           cv::Size(kWidth, kHeight), false);
    if (!writer.isOpened()) return 1;
    const int frames = static_cast<int>(fps * seconds + 0.5);
    cv::Mat picture(kHeight, kWidth, CV_8UC1);
    for (int f = 0; f < frames; ++f) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) picture.at<uint8_t>(y, x) = cells[y * kWidth + x] ? 255 : 0;
        writer.write(picture);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                int around = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (dx || dy)
                            around += cells[((y + dy + kHeight) % kHeight) * kWidth +
                                            (x + dx + kWidth) % kWidth];
                const bool alive = cells[y * kWidth + x];
                next[y * kWidth + x] = around == 3 || (alive && around == 2);
            }
        cells.swap(next);
    }
    return 0;
}
