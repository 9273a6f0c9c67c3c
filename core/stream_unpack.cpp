/*
 * Decodes a compressed stream into an output file that is landed only when every frame has been
 * written. The checks run from cheapest to last resort: file clash, readable input, stream format,
 * and only then is the output opened, so a bad input never touches it. Each early return names its
 * stage; after decoding, landed and problem tell how it ended.
 */
#include "core/stream_unpack.h"

#include "core/panel_view.h"
#include "encode/frame_stream.h"
#include "encode/run_files.h"
#include "encode/staged_file.h"

UnpackOutcome unpackStreamFile(const std::string& stream, const std::string& output,
                               uint64_t maxBytes, const std::atomic<bool>& stop) {
    using Stage = UnpackOutcome::Stage;
    UnpackOutcome outcome;
    RunFiles files;
    files.reads(stream, FileRole::Data);
    files.writes(output, FileRole::Output);
    if (auto clear = checkRunFiles(files); !clear) {
        outcome.stage = Stage::Clash;
        outcome.problem = clear.problem();
        return outcome;
    }
    // A C file's first array, or the file's bytes as they are.
    Result<PanelData> read = readPanelData(stream, {});
    if (!read) {
        outcome.stage = Stage::Unreadable;
        return outcome;
    }
    const PanelData& data = *read;
    if (!isFrameStream(data.bytes.data(), data.bytes.size())) {
        outcome.stage = Stage::NotAStream;
        return outcome;
    }
    outcome.direct = writtenDirectly(output);
    StagedFile out;
    if (auto opened = out.open(output, false, &stop); !opened) {
        outcome.stage = Stage::Unopened;
        outcome.problem = opened.problem();
        return outcome;
    }
    std::optional<Problem> writeProblem;
    // Returning false ends the decoding and comes back as StreamPutRefused, for a stop as well as
    // a failed write; writeProblem is set only for the write, which tells the two apart.
    const Result<void> frames = forEachStreamFrame(data.bytes.data(), data.bytes.size(), maxBytes,
                                                   [&](const uint8_t* frame, size_t n) {
                                                       if (stop) return false;
                                                       if (auto put = out.write(frame, n); !put) {
                                                           writeProblem = put.problem();
                                                           return false;
                                                       }
                                                       outcome.written += n;
                                                       return true;
                                                   });
    // The stream's own problems; the writing's come after.
    if (!frames && frames.problem().code != ProblemCode::StreamPutRefused) {
        out.discard();
        outcome.stage = Stage::BadStream;
        outcome.problem = frames.problem();
        return outcome;
    }
    // A stop set after the last frame still keeps the output from landing.
    bool landed = frames.ok() && !stop;
    if (landed) {
        auto land = out.land();
        // Landing can fail although every write succeeded, so its problem is reported the same
        // way.
        if (!land) writeProblem = land.problem();
        landed = land.ok();
    }
    if (!landed) out.discard();
    // The stage stays Written here even when nothing landed. After a stop alone, landed is false
    // and problem is empty, while written still counts the bytes already handed over.
    outcome.landed = landed;
    outcome.readerGone = out.readerGone();
    outcome.problem = writeProblem;
    return outcome;
}
