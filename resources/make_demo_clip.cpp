// glyphex-demo-clip PATH [WIDTH HEIGHT FPS SECONDS]: draws the demo clip.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "resources/demo_clip.h"

int main(int argc, char* argv[]) {
    // The program's name counts too: 2 is the path alone, 6 the path with all four numbers. A
    // partial set is refused.
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: glyphex-demo-clip PATH [WIDTH HEIGHT FPS SECONDS]\n");
        return 2;
    }
    cv::Size size(320, 240);
    double fps = 25, seconds = 4;
    if (argc == 6) {
        size = cv::Size(std::atoi(argv[2]), std::atoi(argv[3]));
        fps = std::atof(argv[4]);
        seconds = std::atof(argv[5]);
        // Text that is no number reads as 0 from atoi and atof, so it is refused here as well. The
        // negated comparisons also catch NaN, which fps <= 0 would let through.
        if (size.width < 16 || size.height < 16 || !(fps > 0) || !(seconds > 0)) {
            std::fprintf(
                stderr, "glyphex-demo-clip: size must be 16x16 or more, rate and length above 0\n");
            return 2;
        }
    }
    if (!writeDemoClip(argv[1], size, fps, seconds)) {
        std::fprintf(stderr, "glyphex-demo-clip: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
