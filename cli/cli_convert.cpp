#include "cli/cli_convert.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_panel.h"
#include "cli/cli_problem.h"
#include "cli/cli_probe.h"
#include "cli/cli_progress.h"
#include "cli/cli_settings_file.h"
#include "cli/cli_signals.h"
#include "core/algorithms.h"
#include "core/append_check.h"
#include "core/convert_job.h"
#include "core/fill_job.h"
#include "core/output_form.h"
#include "core/pipeline.h"
#include "core/platform/ticks.h"
#include "core/platform/worker_thread.h"
#include "core/presets.h"
#include "core/run_files.h"
#include "core/run_reporting.h"
#include "core/settings_file.h"
#include "core/settings_levels.h"
#include "core/settings_rules.h"
#include "core/settings_schema.h"
#include "core/settings_text.h"
#include "core/source_check.h"
#include "core/source_choice.h"
#include "core/source_settings.h"
#include "core/stream_measure.h"
#include "types/ascii_case.h"
#include "types/output_fit.h"

namespace {

// Rates above 0 within the table's range (the window's fields also hold 0, as
// "unknown", until Start refuses it).
bool rateInRange(double rate, const char* key) {
    return withinRange(*settingRow(key).range, rate);
}

std::string number(double v) { return shortestText(v); }

// "floyd-steinberg, atkinson and sierra-lite": the algorithms that hold.
std::string holdingAlgorithms() {
    std::vector<std::string> names;
    for (int i = 0; i < algorithmCount(); ++i)
        if (const Algorithm& a = algorithmOf(static_cast<BinariseAlgorithm>(i)); a.holds)
            names.emplace_back(a.name);
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

// Why an append may not add to the file at path; nothing when it may.
std::optional<std::string> appendRefusal(const std::string& path, const WindowSettings& s) {
    const AppendCheck check = checkAppendTarget(path, s);
    switch (check.refusal) {
        case AppendRefusal::None:
            break;
        case AppendRefusal::NotCArray:
            return path + " does not end with the \"};\" of a C array";
        case AppendRefusal::NotWholeFrames:
            return path + " holds " + std::to_string(check.size) + " bytes, not a whole number of " +
                   std::to_string(s.params.outWidth) + "x" + std::to_string(s.params.outHeight) +
                   " frames of " + std::to_string(check.frameBytes) + " bytes";
        case AppendRefusal::Stream:
            return path +
                   " would take the stream after its own data: a compressed stream "
                   "cannot be appended to";
    }
    return std::nullopt;
}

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
        case RunFailure::OutputClosed:
            return "the reader closed the output early";
        case RunFailure::None:
            break;
    }
    return "the conversion failed";
}

// One line on a terminal, redrawn in place, measured afresh each time so a
// resized window still gets a line that fits.
void drawProgress(const ConvertJob& job, uint32_t expectedOutputs,
                  std::chrono::steady_clock::time_point started, double& startup) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    const uint32_t done = job.outputCount.load();
    if (done == 0) startup = elapsed.count();
    const std::string line =
        progressLine({done, expectedOutputs, elapsed.count(), startup}, terminalColumns());
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
}

// An extension we do not write would get raw frames under a name that
// promises something else; a path with none (or "-") is raw data.
std::optional<std::string> unknownOutputType(const CliOptions& o) {
    const std::optional<std::string> format = o.format();
    if (o.output() == "-" && format && writesPictureFiles(*format))
        return "--format " + *format + " writes a picture file per frame, which cannot go to stdout";
    if (format || o.output() == "-") return std::nullopt;
    const std::string type = outputTypeOf(o.output());
    if (type.empty()) return std::nullopt;
    const std::string lower = lowerAscii(type);
    std::string formats;
    for (const std::string& known : settingRow("format").names()) {
        if (lower == known) return std::nullopt;
        formats += (formats.empty() ? "" : ", ") + std::string(known);
    }
    return "cannot tell the output type from ." + type + ": the formats are " + formats +
           " (h: C text in a header); name OUTPUT so or give --format";
}

}  // namespace

SettingsOutcome settingsFromOptions(const CliOptions& o, const WindowSettings& probed) {
    WindowSettings s = probed;
    auto refuse = [](std::string line) { return SettingsOutcome{std::nullopt, std::move(line)}; };
    if (const auto refusal = unknownOutputType(o)) return refuse(*refusal);

    // The command line's own defaults, where they differ from the window's.
    for (const SettingRow& row : settingsSchema())
        if (row.kind == SettingKind::Number && row.cliDefault != row.windowDefault)
            row.set(s, shortestText(row.cliDefault));
    // The algorithm first: the gray level's start and range are its own.
    if (const std::string* algorithm = o.setting("algorithm"))
        if (const auto refusal = settingRow("algorithm").set(s, *algorithm))
            return refuse("--algorithm " + *refusal);
    selectAlgorithm(s);
    const Algorithm& info = algorithmOf(s.algorithm);
    for (const SettingRow& row : settingsSchema()) {
        const std::string* text = o.setting(row.key);
        if (!text || row.key == std::string("algorithm")) continue;
        if (row.key == std::string("gray") && info.grayScale == 0)
            return refuse("--gray does not apply to --algorithm " + std::string(info.name));
        if (const auto refusal = row.set(s, *text))
            return refuse(std::string("--") + row.key + " " + *refusal);
    }
    if (o.setting("gray")) {
        const double low = double(kGraySliderMin) / info.grayScale / 10;
        const double high = double(kGraySliderMax) / info.grayScale / 10;
        if (!(s.params.grayLevel >= low && s.params.grayLevel <= high))
            return refuse("--gray must lie within " + number(low) + ".." + number(high) +
                          " for --algorithm " + info.name + ", got " + number(s.params.grayLevel));
    }
    // Through the sliders, as a typed level settles in the window.
    settleLevels(s);
    if (s.params.holdBand > 0 && !info.holds)
        return refuse("--hold applies to --algorithm " + holdingAlgorithms());

    if (s.cropEnabled) {
        const uint64_t x = s.cropX, y = s.cropY, w = s.cropWidth, h = s.cropHeight;
        if (x >= s.sourceWidth || y >= s.sourceHeight)
            return refuse("--crop: the left and top must lie inside the " +
                          std::to_string(s.sourceWidth) + "x" + std::to_string(s.sourceHeight) +
                          " frame");
        if (w < 1 || h < 1 || w > s.sourceWidth || h > s.sourceHeight)
            return refuse("--crop: the width and height must lie within 1.." +
                          std::to_string(s.sourceWidth) + " and 1.." +
                          std::to_string(s.sourceHeight));
        // The window cuts such a rectangle at the frame's edge; asked for in
        // a script, it is more likely a mistake than a wish.
        if (x + w > s.sourceWidth || y + h > s.sourceHeight)
            return refuse("--crop " + std::to_string(x) + "," + std::to_string(y) + "," +
                          std::to_string(w) + "," + std::to_string(h) + " leaves the " +
                          std::to_string(s.sourceWidth) + "x" + std::to_string(s.sourceHeight) +
                          " source: X+W must be at most " + std::to_string(s.sourceWidth) +
                          " and Y+H at most " + std::to_string(s.sourceHeight));
    }

    // 0 is the probed rate.
    if (s.sourceRate == 0) s.sourceRate = probed.sourceRate;
    if (!rateInRange(s.sourceRate, "source-rate"))
        return refuse("the source reports no usable frame rate; give --source-rate");

    // The whole source unless a range is asked for: open-ended, so a frame count
    // the container gets wrong cannot cut the run short.
    const auto secondsOf = [&o](const char* key) -> std::optional<double> {
        const double seconds = leadingNumber(o.text(key));
        return seconds > 0 ? std::optional(seconds) : std::nullopt;
    };
    const std::optional<double> start = secondsOf("start"), end = secondsOf("end");
    if (start && end && *end <= *start) return refuse("--end must lie after --start");
    s.startFrame = 0;
    s.endFrame = 0;
    s.firstFrame = 0;
    s.startSet = false;
    s.endSet = false;
    if (start || end) {
        // The window would hold such a start to the last frame; a script asked
        // for something the source does not have.
        if (start && s.frameCount > 0 && rateInRange(s.probedRate, "source-rate") &&
            std::trunc(*start * s.probedRate) >= s.frameCount)
            return refuse("the start is past the end of the source at " +
                          secondsText(static_cast<uint32_t>(s.frameCount), s.probedRate) + " s");
        // The start is held against the end in effect; with no --end that is none.
        s.endFrame = end ? probed.endFrame : 0xFFFFFFFFu;
        s.startTimeText = number(start.value_or(0));
        s.endTimeText = end ? number(*end) : secondsText(s.frameCount, s.probedRate);
        // With no frame count known an end cannot be held to it.
        if (s.frameCount <= 0) {
            s.frameCount = INT32_MAX;
            if (end) s.endFrame = 0xFFFFFFFFu;
        }
        settleTimeRange(s);
        s.frameCount = probed.frameCount;
        if (!end) s.endFrame = 0;
        s.startSet = start.has_value();
        s.endSet = end.has_value();
    }

    s.outputType = outputTypeFor(o.format(), o.output());
    s.panes = nullptr;
    if (std::string panel = applyPanelSettings(o, s); !panel.empty()) return refuse(panel);
    return {s, {}};
}

namespace {

const char* notAFileText(SourceRefusal kind) {
    switch (kind) {
        case SourceRefusal::NamedPipe:
            return "is a named pipe";
        case SourceRefusal::Folder:
            return "is a folder";
        case SourceRefusal::CharacterDevice:
            return "is a character device";
        case SourceRefusal::Socket:
            return "is a socket";
        default:
            return "is not a regular file";
    }
}

// Says why a source cannot be read; true when it cannot.
bool refuseSource(const SourceCheck& check, const std::string& source) {
    switch (check.refusal) {
        case SourceRefusal::None:
            return false;
        case SourceRefusal::NotThere:
            std::fprintf(stderr, "glyphex-cli: %s: no such file\n", source.c_str());
            break;
        case SourceRefusal::NamedPipe:
        case SourceRefusal::Folder:
        case SourceRefusal::CharacterDevice:
        case SourceRefusal::Socket:
        case SourceRefusal::NotRegular:
            std::fprintf(stderr, "glyphex-cli: %s %s; the source must be a file\n", source.c_str(),
                         notAFileText(check.refusal));
            break;
        case SourceRefusal::TooLarge:
            std::fprintf(stderr, "glyphex-cli: %s\n", problemText(*check.problem).c_str());
            break;
        case SourceRefusal::Unopenable:
            std::fprintf(stderr, "glyphex-cli: cannot open %s as a video or picture\n",
                         source.c_str());
            explainCaptureModule();
            break;
        case SourceRefusal::NoCaptureModule:
            explainCaptureModule();
            break;
    }
    return true;
}

}  // namespace

bool explainCaptureModule() {
    const CaptureModule* module = captureModuleMissing();
    if (!module) return false;
    std::string files;
    for (const std::string& file : module->lookedFor) files += (files.empty() ? "" : ", ") + file;
    std::string why = "not found";
    if (module->problem == CaptureModule::Problem::Unloadable) why = module->detail;
    if (module->problem == CaptureModule::Problem::NoEntry) why = "no " + module->detail + " in it";
    std::fprintf(stderr,
                 "glyphex-cli: OpenCV's capture module (video capture and picture files) did not "
                 "load: looked for %s (%s)\n",
                 files.empty() ? "nothing (the program's own path is unknown)" : files.c_str(),
                 why.c_str());
    return true;
}

namespace {

// A player's folder made for a run goes again when nothing landed in it
// (a run refused for its size, a failed one).
struct MadeFolder {
    std::string path;  // empty: the folder was there before
    ~MadeFolder() {
        std::error_code ec;
        if (!path.empty() && std::filesystem::is_empty(path, ec) && !ec)
            std::filesystem::remove(path, ec);
    }
};

// "-" as the source: standard input, read whole into a temporary file first,
// for the probe and the run read their source each (and the run seeks to
// its range's start); the file goes with this.
class StandardInput {
public:
    ~StandardInput() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    // The file's path; empty, said on stderr, when it could not be made.
    std::string spool() {
        std::error_code ec;
        std::string name = (std::filesystem::temp_directory_path(ec) / "glyphex-stdin-XXXXXX").string();
        if (ec) name = "/tmp/glyphex-stdin-XXXXXX";
        const int fd = ::mkstemp(name.data());
        if (fd < 0) {
            std::fprintf(stderr, "glyphex-cli: standard input: cannot make a temporary file: %s\n",
                         std::strerror(errno));
            return path_;
        }
        char buffer[1 << 16];
        bool whole = true;
        for (;;) {
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got == 0) break;
            if (got < 0) {
                if (errno == EINTR && stopSignal() == 0) continue;
                whole = false;
                break;
            }
            for (ssize_t done = 0; whole && done < got;) {
                const ssize_t put = ::write(fd, buffer + done, size_t(got - done));
                if (put < 0 && errno == EINTR) continue;
                whole = put > 0;
                if (whole) done += put;
            }
            if (!whole) break;
        }
        ::close(fd);
        if (!whole) {
            if (stopSignal() == 0)
                std::fprintf(stderr, "glyphex-cli: standard input: %s\n", std::strerror(errno));
            ::unlink(name.c_str());
            return path_;
        }
        path_ = name;
        return path_;
    }

private:
    std::string path_;
};

}  // namespace

int runProbe(const CliOptions& given) {
    if (given.probeSource == "-") {
        StandardInput in;
        const std::string spooled = in.spool();
        if (spooled.empty()) return 1;
        CliOptions o = given;
        o.probeSource = spooled;
        return runProbe(o);
    }
    const std::string& source = given.probeSource;
    ProbeFacts facts;
    if (refuseSource(checkSource(source, nullptr, &facts), source)) return 1;
    std::fputs((given.json ? probeJson(facts) : probeText(facts)).c_str(), stdout);
    return 0;
}

namespace {

// Says why the run may not write its files; true when it may not. 2 or 1 in
// status: refused, or a name that cannot be written at all.
bool refuseClash(const RunFiles& files, bool force, int& status) {
    const Result<void> clear = checkRunFiles(files, force);
    if (clear) return false;
    const Problem& clash = clear.problem();
    std::fprintf(stderr, "glyphex-cli: %s%s\n", problemText(clash).c_str(),
                 clash.code == ProblemCode::ClashNotOurs ? "; --force replaces it" : "");
    status = exitCodeOf(clash);
    return true;
}

int convert(const CliOptions& o, const RunFiles& fed);

}  // namespace

int runConvert(const CliOptions& given) {
    catchStopSignals();
    RunFiles fed;
    if (given.source() == "-") {
        // Standard input is a stream, taken from where it starts: a range
        // that starts later would be a seek.
        if (leadingNumber(given.text("start")) > 0) {
            std::fprintf(stderr,
                         "glyphex-cli: --start needs a seek, which standard input cannot do; "
                         "give the source as a file\n");
            return 2;
        }
        // A file the shell fed in is an input like the source.
        fed.readsDescriptor(STDIN_FILENO, "standard input", FileRole::StandardInput);
        StandardInput in;
        const std::string spooled = in.spool();
        if (spooled.empty())
            return stopSignal() != 0 ? reportStop("glyphex-cli", StopOutcome::NotReplaced, {}) : 1;
        CliOptions o = given;
        o.settings["source"] = spooled;
        return convert(o, fed);
    }
    return convert(given, fed);
}

namespace {

int convert(const CliOptions& o, const RunFiles& fed) {
    if (refuseSource(sourceKindCheck(o.source()), o.source())) return 1;
    // The output over an input is said before anything else is read: the
    // whole list is checked once the settings say what else the run writes.
    RunFiles inputs;
    addSourceFiles(inputs, o.source());
    inputs.take(fed);
    if (o.settingsFile) inputs.reads(*o.settingsFile, FileRole::SettingsRead);
    RunFiles first = inputs;
    const std::string type = outputTypeFor(o.format(), o.output());
    if (o.output() != "-" && !writesPictureFiles(type)) first.writes(o.output(), FileRole::Output);
    if (int status = 0; refuseClash(first, o.force, status)) return status;
    WindowSettings probed;
    if (refuseSource(checkSource(o.source(), &probed, nullptr, true), o.source())) return 1;
    SettingsOutcome outcome = settingsFromOptions(o, probed);
    if (!outcome.settings) {
        std::fprintf(stderr, "glyphex-cli: %s\n", outcome.error.c_str());
        return 2;
    }
    WindowSettings& s = *outcome.settings;
    // A settings file may come with someone else's project: the output it
    // names out of its own folder may only be made new, unless the user
    // names it here or forces it.
    bool newFilesOnly = false;
    if (o.outputNamedBy && !o.force && outOfSettingsFolder(*o.outputNamedBy, o.output())) {
        if (const auto there = takenOutputName(o.output(), outputFormOf(s).type)) {
            const std::string which =
                *there == o.output() ? "which" : "and its picture " + *there;
            std::fprintf(stderr,
                         "glyphex-cli: %s names the output %s, out of its own folder, %s is "
                         "there already: a settings file may only make new files out of its "
                         "folder; to %s it, name it with -o or give --force\n",
                         o.outputNamedBy->c_str(), o.output().c_str(), which.c_str(),
                         o.on("append") ? "append to" : "replace");
            return 2;
        }
        newFilesOnly = true;
    }
    // "-" is stdout, as for most tools; written directly like any descriptor.
    const bool toStdout = o.output() == "-";
    s.outputPath = toStdout ? "/dev/stdout" : o.output();

    ConvertJob job;
    job.stop = false;
    job.paused = false;
    job.discardOutput = false;
    job.mode = o.on("append") ? RunMode::ConvertAppend : RunMode::ConvertNew;
    fillJob(s, job);
    job.spec.update([&o, newFilesOnly](RunSpec& spec) {
        spec.decoder = o.capture == "opencv" ? SourceDecoder::Capture : SourceDecoder::Direct;
        // Nothing shows the source and nothing changes the placement or the
        // rates during the run.
        spec.fixedPlacement = true;
        spec.fixedRates = true;
        spec.replaceAny = o.force;
        spec.newFilesOnly = newFilesOnly;
    });

    // Every file the run writes against every file it reads, before any is
    // written: the settings file comes first.
    RunFiles files = runFilesFor(job.spec.load(), job);
    files.take(inputs);
    if (o.saveSettingsFile) files.writes(*o.saveSettingsFile, FileRole::SettingsSaved);
    if (int status = 0; refuseClash(files, o.force, status)) return status;

    if (const std::string error = saveSettingsFile(o, s, &stopAsked()); !error.empty()) {
        if (stopSignal() != 0) return reportStop("glyphex-cli", StopOutcome::NotReplaced, {});
        std::fprintf(stderr, "glyphex-cli: %s\n", error.c_str());
        return 1;
    }
    // A player is a sketch folder of its own: --player's DIR, or the folder of
    // the output a settings file names.
    const std::string playerFolder =
        o.panel.player ? *o.panel.player
        : s.stream.player != PlayerPanel::None
            ? std::filesystem::path(s.outputPath).parent_path().string()
            : std::string();
    MadeFolder madeFolder;
    if (!playerFolder.empty()) {
        std::error_code ec;
        if (!std::filesystem::exists(playerFolder, ec)) madeFolder.path = playerFolder;
        std::filesystem::create_directories(playerFolder, ec);
        if (ec) {
            std::fprintf(stderr, "glyphex-cli: %s: %s\n", playerFolder.c_str(),
                         ec.message().c_str());
            return 1;
        }
    }
    if (o.on("append") && !o.force) {
        if (const auto refusal = appendRefusal(o.output(), s)) {
            std::fprintf(stderr, "glyphex-cli: %s; --force appends anyway\n", refusal->c_str());
            return 2;
        }
    }

    const bool showProgress = !o.quiet && isatty(STDERR_FILENO);
    const uint32_t expected = expectedOutputs(s);
    const auto started = std::chrono::steady_clock::now();
    double startup = 0;  // until the first frame, as last seen
    WorkerThread run;
    // The fixed waits only stand in for frames that are not there yet; the
    // handshake does not need them, so a build script does not wait for them.
    run.start([&job] { decodeThread(job, RunTiming{0}); });
    // Polled finely so a short run does not wait out a whole redraw period.
    bool stopSent = false;
    for (int tick = 0; !run.finished(); ++tick) {
        // Set here rather than in the handler: waking the threads takes a lock.
        if (stopSignal() != 0 && !stopSent) {
            job.discardOutput = true;
            job.setFlag(job.stop, true);
            stopSent = true;
        }
        if (showProgress && tick % 10 == 0) drawProgress(job, expected, started, startup);
        sleepMs(10);
    }
    run.join();
    if (showProgress) {
        drawProgress(job, expected, started, startup);
        std::fputc('\n', stderr);
    }

    const RunFailure failure = job.failure;
    // What is on disk decides the words: a signal that came as the run
    // landed its output did not stop that.
    if (stopSignal() != 0) {
        const char* where = toStdout ? "stdout" : o.output().c_str();
        if (writtenDirectly(s.outputPath))
            return reportStop("glyphex-cli", StopOutcome::Direct, where, job.writtenCount.load());
        return reportStop(
            "glyphex-cli",
            job.outputSummary.load().landed ? StopOutcome::Replaced : StopOutcome::NotReplaced,
            where);
    }
    if (failure == RunFailure::OutputClosed) {
        std::fprintf(stderr,
                     "glyphex-cli: the reader closed the output early; %u %s went to %s\n",
                     job.writtenCount.load(), job.writtenCount == 1 ? "frame" : "frames",
                     toStdout ? "stdout" : o.output().c_str());
        return kExitReaderClosed;
    }
    if (const auto over = job.outputOverLimit.load()) {
        const double rate = outputRateOf(s);
        const OverLimitFit fit = overLimitFit(*over, rate, leadingNumber(o.text("start")), s.stream);
        std::string limit = "--max-bytes " + std::to_string(over->limit);
        const PlayerPanel panel = s.stream.player;
        const PlayerBoardInfo& board = playerBoardInfo(s.stream.board);
        const std::string player = playerPanelTitle(s.stream) + " player";
        const uint32_t code = playerCodeBytes(panel, s.stream.playerBus, board.board);
        if (fit.playerBudget) {
            if (board.sketchFlash - code > over->limit)
                limit = "the " + std::to_string(over->limit) + " bytes one array may take on " +
                        board.calling + " (avr-gcc's largest object), though its flash leaves "
                        "the " + player + " " + std::to_string(board.sketchFlash - code);
            else
                limit = "the " + std::to_string(over->limit) + " bytes " + board.calling +
                        "'s flash leaves the " + player + " (" +
                        std::to_string(board.sketchFlash) + " less " + std::to_string(code) +
                        " for its own code)";
        }
        std::string fits = "none of its " + std::to_string(over->frames) + " frames fit";
        if (over->framesThatFit > 0)
            fits = "the first " + std::to_string(over->framesThatFit) + " of its " +
                   std::to_string(over->frames) + " frames fit, " + number(fit.seconds) + " s at " +
                   number(rate) + " fps: --end " + number(fit.end);
        // Frames cut to the decode budget take more bytes than uncut ones.
        const std::string uncut =
            panel != PlayerPanel::None && s.stream.version >= 3 && s.stream.decodeMhz > 0 &&
                    playerBoardInfo(s.stream.board).measured
                ? "; or uncut by --decode-budget 0, smaller, with busy frames playing late"
                : "";
        std::fprintf(stderr,
                     "glyphex-cli: %s would take %ju bytes, more than %s; nothing was written. "
                     "Of the range, %s; or the whole range at about %s fps%s\n",
                     o.output().c_str(), over->bytes, limit.c_str(), fits.c_str(),
                     number(fit.wholeRangeRate).c_str(), uncut.c_str());
        return 2;
    }
    if (failure != RunFailure::None) {
        const std::optional<Problem> why = job.outputError.load();
        const std::string detail =
            why ? problemText(*why)
            : failure == RunFailure::SourceUnreadable || failure == RunFailure::NoFirstFrame
                ? o.source()
                : o.output();
        std::fprintf(stderr, "glyphex-cli: %s: %s\n", failureText(failure), detail.c_str());
        if (failure == RunFailure::SourceUnreadable) explainCaptureModule();
        return why ? exitCodeOf(*why) : 1;
    }
    // On stderr like every message: stdout may be the data itself.
    if (!o.quiet) {
        const char* where = toStdout ? "stdout" : o.output().c_str();
        const OutputSummary written = job.outputSummary.load();
        // A picture run replaces the set an earlier run left: what was past
        // its last picture is gone.
        const std::string removed =
            written.removed == 0
                ? std::string()
                : "; removed " + std::to_string(written.removed) + " older " +
                      (written.removed == 1 ? "picture" : "pictures") + " of the set";
        if (written.files > 0) {
            std::fprintf(stderr, "wrote %u frames as %u files, %s .. %s%s\n", written.frames,
                         written.files, written.firstFile.c_str(), written.lastFile.c_str(),
                         removed.c_str());
        } else if (writesPictureFiles(outputFormOf(s).type)) {
            std::fprintf(stderr, "wrote no frames: no picture files were made%s\n",
                         removed.c_str());
        } else if (written.streamBytes > 0) {
            // What compression bought: the raw frames against the stream itself.
            std::fprintf(stderr,
                         "wrote %u frames as a compressed stream to %s: raw %ju bytes, stream "
                         "%ju bytes, %.2f:1\n",
                         written.frames, where, written.rawBytes, written.streamBytes,
                         double(written.rawBytes) / double(written.streamBytes));
        } else if (written.bytes) {
            std::fprintf(stderr, "wrote %u frames, %ju bytes to %s\n", written.frames,
                         *written.bytes, where);
        } else {
            std::fprintf(stderr, "wrote %u frames to %s\n", written.frames, where);
        }
        if (!written.replaced.empty()) {
            std::string names;
            for (const std::string& name : written.replaced)
                names += (names.empty() ? "" : ", ") + name;
            std::fprintf(stderr, "replaced %s, which held other text\n", names.c_str());
        }
    }
    if (o.verbose)
        std::fprintf(stderr, "glyphex-cli: decoded with %s, %s\n",
                     job.decoderUsed == SourceDecoder::Direct ? "FFmpeg's libraries"
                                                              : "OpenCV's video capture",
                     job.conversionUsed == FrameConversion::RowsOnly
                         ? "converting only the rows the scaling reads, or for a turned clip the pixels"
                         : "converting whole frames");
    if (o.verbose) {
        const uint64_t undecoded = job.undecodedCount;
        switch (job.skippingUsed.load()) {
            case FrameSkipping::NotAsked:
                break;
            case FrameSkipping::Skipping:
                std::fprintf(stderr,
                             "glyphex-cli: left %ju of the %u source frames read undecoded: "
                             "dropped by the rate, no frame kept predicted from them\n",
                             uintmax_t(undecoded), job.decodedCount.load());
                break;
            case FrameSkipping::Codec:
                std::fprintf(stderr,
                             "glyphex-cli: decoded every source frame: frames the rate drops are "
                             "left undecoded only for H.264 and MPEG-4 part 2 on FFmpeg's libraries\n");
                break;
            case FrameSkipping::Times:
                std::fprintf(stderr,
                             "glyphex-cli: decoded every source frame: the frames' times are not "
                             "known before decoding (not on whole ticks of the stream's rate)\n");
                break;
            case FrameSkipping::FellBack:
                std::fprintf(stderr,
                             "glyphex-cli: decoded every source frame: the frames' times or the "
                             "stream turned out uneven or damaged, so the source was decoded "
                             "again whole\n");
                break;
            case FrameSkipping::Stopped:
                std::fprintf(stderr,
                             "glyphex-cli: left %ju source frames undecoded, then decoded the "
                             "rest: the frames' times turned out uneven\n",
                             uintmax_t(undecoded));
                break;
        }
    }
    // The frames written are good, so the file stays; a script that needs the
    // whole source asks for --strict.
    if (const auto ended = earlySourceEnd(job)) {
        std::fprintf(stderr,
                     "glyphex-cli: the source ended at frame %u of the %d its header promised\n",
                     *ended, job.spec.load().frameCount);
        if (o.strict) return 3;
    }
    return 0;
}

}  // namespace
