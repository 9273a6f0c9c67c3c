#include "core/stream_measure.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "core/convert_job.h"
#include "core/fill_job.h"
#include "core/pipeline.h"
#include "core/platform/ticks.h"
#include "core/platform/worker_thread.h"
#include "encode/player_boards.h"
#include "encode/player_sketch.h"

namespace fs = std::filesystem;

namespace {

// A folder of the measure's own, gone with it, so two measures (or the
// window's and another program's) never share a file.
struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "glyphex-measure-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

}  // namespace

std::string boardTitle(PlayerBoard board) { return boardTitleOf(playerBoardInfo(board)); }

std::string playerPanelTitle(const StreamStyle& stream) {
    if (stream.player == PlayerPanel::None) return {};
    return std::string(playerPanelName(stream.player)) +
           (stream.playerBus == PlayerBus::Spi ? " SPI" : "");
}

StreamMeasure measureStream(const WindowSettings& s, const std::atomic<bool>& cancel) {
    StreamMeasure m;
    m.budget = playerBudgetOf(s.stream);
    TempFolder temp;
    if (temp.path.empty()) {
        m.failure = RunFailure::OutputUnopenable;
        return m;
    }
    // The stream alone, as raw bytes: no array around it, no decoder, no
    // sketch beside it, nothing shown and nobody told; and no limit, the
    // board's included (fillJob bounds a player's stream by it), since what
    // is measured is held to the board's afterwards.
    WindowSettings dry = s;
    dry.outputPath = (temp.path / "stream.bin").string();
    dry.outputType = "bin";
    dry.append = false;
    dry.stream.compress = true;
    dry.stream.player = PlayerPanel::None;
    dry.stream.decoder = false;
    dry.cArray = CArrayStyle{};
    dry.maxBytes = 0;
    dry.panes = nullptr;
    dry.observer = nullptr;
    dry.showInput = dry.showOutput = false;
    dry.drag = PaneDrag{};

    ConvertJob job;
    job.mode = RunMode::ConvertNew;
    fillJob(dry, job);
    job.spec.update([](RunSpec& spec) {
        spec.fixedPlacement = true;
        spec.replaceAny = true;
    });
    WorkerThread run;
    run.start([&job] { decodeThread(job, RunTiming{0}); });
    bool stopSent = false;
    while (!run.finished()) {
        if (cancel && !stopSent) {
            job.discardOutput = true;
            job.setFlag(job.stop, true);
            stopSent = true;
        }
        sleepMs(5);
    }
    run.join();
    if (stopSent) {
        m.outcome = StreamMeasure::Outcome::Cancelled;
        return m;
    }
    m.failure = job.failure;
    m.problem = job.outputError.load();
    if (m.failure != RunFailure::None) return m;
    // The file's own size: what glyphex-cli's .bin of these settings holds.
    std::error_code ec;
    const uintmax_t size = fs::file_size(dry.outputPath, ec);
    if (ec) {
        m.failure = RunFailure::OutputWriteFailed;
        return m;
    }
    m.frames = job.outputSummary.load().frames;
    m.bytes = size;
    m.outcome = StreamMeasure::Outcome::Measured;
    return m;
}
