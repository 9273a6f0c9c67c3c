#include "cli/cli_convert.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/cli_panel.h"
#include "core/convert_job.h"
#include "core/fill_job.h"
#include "core/platform/silent_window.h"
#include "core/pipeline.h"
#include "core/platform/ticks.h"
#include "core/platform/worker_thread.h"
#include "core/setting_specs.h"
#include "core/settings_levels.h"
#include "core/settings_rules.h"
#include "core/settings_text.h"
#include "core/source_choice.h"
#include "core/source_settings.h"
#include "encode/data_file.h"
#include "encode/modulo_rule.h"
#include "imaging/binarise.h"
#include "source/probe.h"

namespace fs = std::filesystem;

namespace {

// The command line asks for a rate above 0 (the window's fields hold 0 as
// "unknown" until Start refuses it).
bool rateInRange(double rate, Setting which) {
    return rate > 0 && withinSpec(settingSpec(which), rate);
}

std::string number(double v) { return shortestText(v); }

BinariseAlgorithm algorithmNamed(const std::string& name) {
    for (int i = 0; i < kAlgorithmCount; ++i) {
        const auto algorithm = static_cast<BinariseAlgorithm>(i);
        if (name == binariseInfo(algorithm).name) return algorithm;
    }
    return BinariseAlgorithm::FourDirectionDiffusion;
}

// What a failed conversion leaves: a new file is removed, an appended one cut
// back to what it held, so nothing that looks complete stays behind. Devices
// and other special files are left alone.
class OutputGuard {
public:
    OutputGuard(std::string path, bool append) : path_(std::move(path)), append_(append) {
        std::error_code ec;
        const auto status = fs::status(path_, ec);
        existed_ = fs::exists(status);
        regular_ = !existed_ || fs::is_regular_file(status);
        if (existed_ && regular_) originalSize_ = fs::file_size(path_, ec);
    }
    void undo() const {
        if (!regular_) return;
        std::error_code ec;
        if (append_ && existed_) {
            fs::resize_file(path_, originalSize_, ec);
        } else {
            fs::remove(path_, ec);
        }
    }
    uintmax_t bytesAdded() const {
        std::error_code ec;
        const uintmax_t size = fs::file_size(path_, ec);
        if (ec) return 0;
        const uintmax_t before = append_ ? originalSize_ : 0;
        return size >= before ? size - before : 0;
    }

private:
    std::string path_;
    bool append_;
    bool existed_ = false;
    bool regular_ = true;
    uintmax_t originalSize_ = 0;
};

const char* failureText(RunFailure failure) {
    switch (failure) {
        case RunFailure::SourceUnreadable:
            return "cannot open the source";
        case RunFailure::NoFirstFrame:
            return "the source has no frame to convert";
        case RunFailure::OutputUnopenable:
            return "cannot open the output for writing";
        case RunFailure::OutputWriteFailed:
            return "cannot write the output (disk full?)";
        case RunFailure::None:
            break;
    }
    return "the conversion failed";
}

// One line on a terminal, redrawn in place: a bar and the status line's figures.
void drawProgress(const ConvertJob& job, uint32_t expectedOutputs) {
    const std::string status = job.statusText.load();
    std::string line;
    bool gap = false;
    for (char c : status) {
        if (c == '\t') {
            gap = !line.empty();
            continue;
        }
        if (gap) line += ' ';
        gap = false;
        line += c;
    }
    std::string bar;
    if (expectedOutputs != 0) {
        const double done = std::min(1.0, double(job.outputCount) / expectedOutputs);
        const int filled = static_cast<int>(done * 30);
        bar = "[" + std::string(filled, '#') + std::string(30 - filled, '.') + "] ";
    }
    std::fprintf(stderr, "\r\033[K%s%s", bar.c_str(), line.c_str());
    std::fflush(stderr);
}

// How many frames the run will write, when the source says how long it is.
uint32_t expectedOutputs(const WindowSettings& s) {
    const uint32_t end =
        s.endFrame != 0 ? s.endFrame : static_cast<uint32_t>(std::max(0, s.frameCount));
    if (end == 0) return 0;
    const OutputRange r = outputRange(s.startFrame, end, s.sourceRate, s.outputRate);
    return r.endOut > r.startOut ? r.endOut - r.startOut : 0;
}

}  // namespace

SettingsOutcome settingsFromOptions(const CliOptions& o, const WindowSettings& probed) {
    WindowSettings s = probed;
    auto refuse = [](std::string line) { return SettingsOutcome{std::nullopt, std::move(line)}; };

    const auto rateRefusal = [](Setting which, double rate) {
        const SettingSpec& spec = settingSpec(which);
        return std::string("--") + spec.key + " must lie above 0 and at most " + number(spec.max) +
               ", got " + number(rate);
    };
    if (!rateInRange(o.rate, Setting::OutputRate))
        return refuse(rateRefusal(Setting::OutputRate, o.rate));
    if (o.sourceRate && !rateInRange(*o.sourceRate, Setting::SourceRate))
        return refuse(rateRefusal(Setting::SourceRate, *o.sourceRate));
    const SettingSpec& threshold = settingSpec(Setting::Threshold);
    if (o.threshold && !withinSpec(threshold, *o.threshold))
        return refuse("--threshold must lie within " + rangeText(threshold) + ", got " +
                      number(*o.threshold));
    for (const auto& [name, value] : {std::pair{"--start", o.start}, std::pair{"--end", o.end}}) {
        if (value && !(std::isfinite(*value) && *value >= 0))
            return refuse(std::string(name) + " must be a time of 0 seconds or more, got " +
                          number(*value));
    }
    if (o.start && o.end && *o.end <= *o.start) return refuse("--end must lie after --start");
    ModuloRule rule;
    if (!parseRuleCode(o.rule, rule))
        return refuse("--rule expects a code such as MHBH-LURD-L-N, got " + o.rule);

    s.algorithm = algorithmNamed(o.algorithm);
    selectAlgorithm(s);
    if (o.gray) {
        const BinariseInfo& info = binariseInfo(s.algorithm);
        if (info.grayScale == 0) return refuse("--gray does not apply to --algorithm threshold");
        const double low = double(kGraySliderMin) / info.grayScale / 10;
        const double high = double(kGraySliderMax) / info.grayScale / 10;
        if (!(*o.gray >= low && *o.gray <= high))
            return refuse("--gray must lie within " + number(low) + ".." + number(high) +
                          " for --algorithm " + o.algorithm + ", got " + number(*o.gray));
        s.grayLevel = *o.gray;
    }
    if (o.threshold) s.threshold = *o.threshold;
    // Through the sliders, as a typed level settles in the window.
    settleLevels(s);

    if (o.crop) {
        const auto& c = *o.crop;
        if (c[0] < 0 || c[1] < 0 || c[0] >= s.sourceWidth || c[1] >= s.sourceHeight)
            return refuse("--crop: the left and top must lie inside the " +
                          std::to_string(s.sourceWidth) + "x" + std::to_string(s.sourceHeight) +
                          " frame");
        if (c[2] < 1 || c[3] < 1 || c[2] > s.sourceWidth || c[3] > s.sourceHeight)
            return refuse("--crop: the width and height must lie within 1.." +
                          std::to_string(s.sourceWidth) + " and 1.." +
                          std::to_string(s.sourceHeight));
        s.cropEnabled = true;
        s.cropX = static_cast<uint32_t>(c[0]);
        s.cropY = static_cast<uint32_t>(c[1]);
        s.cropWidth = static_cast<uint32_t>(c[2]);
        s.cropHeight = static_cast<uint32_t>(c[3]);
    }

    s.outWidth = o.width;
    s.outHeight = o.height;
    s.outputRate = o.rate;
    if (o.sourceRate) s.sourceRate = *o.sourceRate;
    if (!rateInRange(s.sourceRate, Setting::SourceRate))
        return refuse("the source reports no usable frame rate; give --source-rate");

    // The whole source unless a range is asked for: open-ended, so a frame count
    // the container gets wrong cannot cut the run short.
    s.startFrame = 0;
    s.endFrame = 0;
    s.firstFrame = 0;
    if (o.start || o.end) {
        // The start is held against the end in effect; with no --end that is none.
        s.endFrame = o.end ? probed.endFrame : 0xFFFFFFFFu;
        s.startTimeText = number(o.start.value_or(0));
        s.endTimeText = o.end ? number(*o.end) : secondsText(s.frameCount, s.probedRate);
        settleTimeRange(s);
        if (!o.end) s.endFrame = 0;
    }

    s.params.scanMode = rule.scanMode;
    s.params.scanDirection = rule.scanDirection;
    s.params.bitOrder = rule.bitOrder;
    s.params.pixelOrder = rule.pixelOrder;
    s.invert = o.invert;
    s.outputPath = o.output;
    s.outputType = o.format ? *o.format : outputTypeOf(o.output);
    s.append = o.append;
    s.panes = nullptr;
    if (std::string panel = applyPanelSettings(o, s); !panel.empty()) return refuse(panel);
    return {s, {}};
}

int runProbe(const CliOptions& o) {
    const auto probe = readSource(o.source);
    if (!probe) {
        std::fprintf(stderr, "glyphex-cli: cannot open %s as a video or picture\n",
                     o.source.c_str());
        return 1;
    }
    std::printf("rate: %s\nfirst frame: %u\nframe count: %u\nframe size: %ux%u\n",
                number(probe->rate).c_str(), probe->firstFrame, probe->frameCount, probe->width,
                probe->height);
    return 0;
}

int runConvert(const CliOptions& o) {
    WindowSettings probed;
    if (!probeSource(o.source, true, probed)) {
        std::fprintf(stderr, "glyphex-cli: cannot open %s as a video or picture\n",
                     o.source.c_str());
        return 1;
    }
    probed.sourcePath = o.source;
    SettingsOutcome outcome = settingsFromOptions(o, probed);
    if (!outcome.settings) {
        std::fprintf(stderr, "glyphex-cli: %s\n", outcome.error.c_str());
        return 2;
    }
    WindowSettings& s = *outcome.settings;
    SilentWindow window;
    s.window = &window;

    const OutputGuard guard(o.output, o.append);
    ConvertJob& job = globalJob();
    job.stop = false;
    job.paused = false;
    job.mode = o.append ? RunMode::ConvertAppend : RunMode::ConvertNew;
    fillJob(s, job);

    const bool showProgress = !o.quiet && isatty(STDERR_FILENO);
    const uint32_t expected = expectedOutputs(s);
    WorkerThread run;
    // The fixed waits only stand in for frames that are not there yet; the
    // handshake does not need them, so a build script does not wait for them.
    run.start([&job] { decodeThread(job, RunTiming{0, 0}); });
    // Polled finely so a short run does not wait out a whole redraw period.
    for (int tick = 0; !run.finished(); ++tick) {
        if (showProgress && tick % 10 == 0) drawProgress(job, expected);
        sleepMs(10);
    }
    run.join();
    if (showProgress) {
        drawProgress(job, expected);
        std::fputc('\n', stderr);
    }

    const RunFailure failure = job.failure;
    if (failure != RunFailure::None) {
        guard.undo();
        std::fprintf(stderr, "glyphex-cli: %s: %s\n", failureText(failure),
                     failure == RunFailure::SourceUnreadable || failure == RunFailure::NoFirstFrame
                         ? o.source.c_str()
                         : o.output.c_str());
        return 1;
    }
    if (!o.quiet) {
        std::printf("wrote %u frames, %ju bytes to %s\n", job.writtenCount.load(),
                    guard.bytesAdded(), o.output.c_str());
    }
    return 0;
}
