// An animated GIF shows each frame for its own delay, the last one included:
// a run writes what ffmpeg's fps filter makes of it, whichever decoder reads
// it, and the probe's duration is the delays summed.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "source/capture_loader.h"
#include "source/probe.h"
#include "tests/source/source_fixtures.h"
#include "tests/support/traced_run.h"

namespace {

using fixtures::TempDir;

std::vector<int> pausedAtTheEnd(int frames, int delayCs, int pauseCs) {
    std::vector<int> delays(size_t(frames), delayCs);
    delays.push_back(pauseCs);
    return delays;
}

struct GifCase {
    const char* name;
    std::vector<int> delaysCs;
    int framesAt30, framesAt10;  // the delays' sum times the rate, rounded
};

const GifCase kGifs[] = {
    // 3.55 s long; its last frame held for the delay before it would make it
    // 3.95 s.
    {"the last delay shorter than the one before",
     {20, 30, 40, 20, 30, 40, 20, 30, 15, 30, 60, 20},
     107,
     36},
    {"the last delay longer than the one before",
     {10, 30, 20, 40, 10, 20, 30, 10, 20, 10, 10, 45},
     77,
     26},
    // Evenly spaced up to a pause at the end, as many GIFs loop.
    {"even delays, then a pause", {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 60}, 51, 17},
    // Longer than FFmpeg looks into to report a rate: it reports 10, the rate
    // of all frames but the last.
    {"even delays for 6 s, then a pause", pausedAtTheEnd(60, 10, 100), 210, 70},
};

// ffmpeg's fps filter at rate: frame i (from 1) is on screen from the sum of
// the delays before it to the sum with its own; output frame k, at k / rate,
// shows the frame on screen then. In hundredths of a second, so exact.
std::vector<int> framesShown(const std::vector<int>& delaysCs, int rate) {
    const int endCs = std::accumulate(delaysCs.begin(), delaysCs.end(), 0);
    std::vector<int> shown;
    for (int k = 0; 100 * k < endCs * rate; ++k) {
        int frame = 0, startCs = 0;
        while (startCs * rate <= 100 * k) startCs += delaysCs[frame++];
        shown.push_back(frame);
    }
    return shown;
}

TEST(GifTiming, ARunShowsEveryFrameForItsOwnDelayWithEitherDecoder) {
    TempDir dir;
    int index = 0;
    for (const GifCase& c : kGifs) {
        SCOPED_TRACE(c.name);
        const std::string gif = dir.file("timed" + std::to_string(index++) + ".gif");
        ASSERT_TRUE(fixture::writeNumberedGif(gif, c.delaysCs));
        const std::optional<SourceProbe> probe = readSource(gif);
        ASSERT_TRUE(probe);
        for (const auto& [rate, frames] :
             {std::pair{30, c.framesAt30}, std::pair{10, c.framesAt10}}) {
            const std::vector<int> expected = framesShown(c.delaysCs, rate);
            ASSERT_EQ(int(expected.size()), frames) << rate << " fps";
            for (const SourceDecoder decoder : {SourceDecoder::Direct, SourceDecoder::Capture}) {
                SCOPED_TRACE(std::to_string(rate) + " fps, " +
                             (decoder == SourceDecoder::Direct ? "direct" : "capture"));
                const fixture::TracedRun run{gif, dir.file("out.bin"), probe->rate, double(rate),
                                             decoder};
                const std::vector<int> written = fixture::traceRun(run);
                EXPECT_EQ(int(written.size()), frames);
                EXPECT_EQ(written, expected);
            }
        }
    }
}

// The probe's duration is what the frames are shown for: a GIF's delays
// summed, which its frame count over its reported rate is not; a clip's
// frames at its rate. The capture, which cannot tell, gives the same.
TEST(GifTiming, TheProbesDurationIsHowLongTheFramesAreShown) {
    TempDir dir;
    struct Case {
        std::string name;
        bool made;
        double seconds;
    };
    std::vector<Case> cases;
    for (const GifCase& c : kGifs) {
        const std::string name = "timed" + std::to_string(cases.size()) + ".gif";
        cases.push_back({name, fixture::writeNumberedGif(dir.file(name), c.delaysCs),
                         std::accumulate(c.delaysCs.begin(), c.delaysCs.end(), 0) / 100.0});
    }
    cases.push_back({"clip.avi", fixtures::writeClip(dir.file("clip.avi"), 12, 25), 0.48});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.made);
        const std::optional<SourceProbe> direct = readSource(dir.file(c.name));
        ASSERT_TRUE(direct);
        EXPECT_EQ(direct->duration, c.seconds);
        const std::unique_ptr<SourceReader> capture = openCapture(dir.file(c.name));
        ASSERT_TRUE(capture);
        const std::optional<SourceProbe> captured = probeOpened(*capture, dir.file(c.name));
        ASSERT_TRUE(captured);
        EXPECT_EQ(captured->duration, c.seconds);
    }
}

}  // namespace
