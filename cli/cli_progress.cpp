#include "cli/cli_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>


namespace {

// 75 s as "01:15", an hour and more as "1:02:03".
std::string clockText(double seconds) {
    const auto whole = static_cast<long long>(std::max(0.0, std::floor(seconds)));
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld", whole / 60, whole % 60);
    return text;
}

}  // namespace

std::string progressLine(const ProgressFigures& f, int columns) {
    const size_t room = static_cast<size_t>(std::max(columns, 2) - 1);
    const bool known = f.total != 0;
    const double rate = f.elapsed > 0 ? f.done / f.elapsed : 0;
    char fps[32];
    std::snprintf(fps, sizeof fps, "%.1f fps", rate);

    std::string frames = "frame " + std::to_string(f.done);
    std::string percent, left;
    if (known) {
        frames += "/" + std::to_string(f.total);
        const double part = std::min(1.0, double(f.done) / f.total);
        percent = std::to_string(static_cast<int>(part * 100)) + "%";
        const double making = f.elapsed - f.startup;
        if (f.done >= f.total)
            left = "ETA 00:00";
        else if (f.done > 0 && making >= 1.0)
            left = "ETA " + clockText((f.total - f.done) / (f.done / making));
        else
            left = "ETA --:--";
    }
    // Parts in the order they are given up when the line is too long.
    std::string parts[] = {frames, clockText(f.elapsed) + " elapsed", fps, left, percent};
    const auto join = [&](int kept) {
        std::string line;
        for (int i = 0; i < kept; ++i) {
            if (parts[i].empty()) continue;
            if (!line.empty()) line += "  ";
            line += parts[i];
        }
        return line;
    };
    int kept = 5;
    std::string text = join(kept);
    while (text.size() > room && kept > 1) text = join(--kept);
    if (text.size() > room) text.resize(room);

    // A bar only with a total and room for at least ten cells of it.
    if (known) {
        const size_t cells =
            std::min<size_t>(30, room > text.size() + 3 ? room - text.size() - 3 : 0);
        if (cells >= 10) {
            const auto filled =
                static_cast<size_t>(std::min(1.0, double(f.done) / f.total) * cells);
            text = "[" + std::string(filled, '#') + std::string(cells - filled, '.') + "] " + text;
        }
    }
    return text;
}

int terminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}
