#include "ui/status_line.h"

#include <cmath>
#include <cstdio>

namespace {

// Output frames as seconds. A rate that gives no finite quotient shows 0.
double seconds(uint32_t outputFrames, double outputRate) {
    if (!std::isfinite(outputRate) || outputRate <= 0.0) return 0.0;
    const double s = outputFrames / outputRate;
    return std::isfinite(s) ? s : 0.0;
}

}  // namespace

std::string statusLine(const RunProgress& p) {
    // No time has passed yet: no rate to show rather than "inf" or "nan".
    const double framesPerSecond =
        p.elapsedMs == 0 ? 0.0 : p.outputs / static_cast<double>(p.elapsedMs) * 1000.0;
    const uint32_t wholeSeconds = p.elapsedMs / 1000u;

    const char* format =
        p.mode == RunMode::Preview
            ? "预览中...\t\t\t %1.2fFPS\t\t%u/%u-%u+%u/%u/%u/%u\t\t%1.3fs/%1.3fs\t\t%02u:%02u"
            : "转换中...\t\t\t %1.2fFPS\t\t%u/%u-%u+%u/%u/%u/%u\t\t%1.3fs/%1.3fs\t\t%02u:%02u";
    // Positions are output-frame numbers, so they turn into seconds at the
    // output rate, whatever rate the source runs at.
    const double position = seconds(p.startOut + p.outputs, p.outputRate);
    const double end = seconds(p.endOut, p.outputRate);
    const auto print = [&](char* out, size_t size) {
        return std::snprintf(out, size, format, framesPerSecond, unsigned{p.decoded},
                             unsigned{p.inputs}, unsigned{p.skipped}, unsigned{p.repeated},
                             unsigned{p.outputs}, unsigned{p.written},
                             unsigned{p.endOut - p.startOut}, position, end,
                             unsigned{wholeSeconds / 60u}, unsigned{wholeSeconds % 60u});
    };
    std::string status(static_cast<size_t>(print(nullptr, 0)), '\0');
    print(status.data(), status.size() + 1);
    return status;
}
