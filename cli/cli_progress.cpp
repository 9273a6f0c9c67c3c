#include "cli/cli_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

#include "core/decoder_log.h"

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

namespace {

void dropLog(void*, int, const char*, va_list) {}

// OpenCV sets the level to errors when it first opens a file, after we could
// set it; the callback decides on its own, so it outlasts that.
void printLogLine(void* context, int level, const char* format, va_list args) {
    thread_local int printPrefix = 1;
    char line[1024];
    av_log_format_line2(context, level, format, args, line, sizeof line, &printPrefix);
    std::fputs(line, stderr);
}

void verboseLog(void* context, int level, const char* format, va_list args) {
    if (level <= AV_LOG_INFO) printLogLine(context, level, format, args);
}

// A decoder's complaints about a damaged stream (concealed slices, missing
// references) come by the dozen on ordinary phone and camera clips and say
// nothing a user can act on; the run's own message says when a source fails.
// They show with -v; errors of the container and the files still show.
void errorsLog(void* context, int level, const char* format, va_list args) {
    if (level > AV_LOG_ERROR) return;
    const AVClass* cls = context ? *static_cast<const AVClass* const*>(context) : nullptr;
    const AVClassCategory category =
        !cls ? AV_CLASS_CATEGORY_NA : cls->get_category ? cls->get_category(context) : cls->category;
    if (category != AV_CLASS_CATEGORY_DECODER) printLogLine(context, level, format, args);
}

}  // namespace

void setDecoderLog(DecoderLog log) {
    switch (log) {
        case DecoderLog::Quiet:
            av_log_set_level(AV_LOG_QUIET);
            setFfmpegLogPrinter(dropLog);
            break;
        case DecoderLog::Verbose:
            av_log_set_level(AV_LOG_INFO);
            setFfmpegLogPrinter(verboseLog);
            break;
        case DecoderLog::Errors:
            setFfmpegLogPrinter(errorsLog);
            break;
    }
}
