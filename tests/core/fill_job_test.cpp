/*
 * Checks how fillJob turns window settings into a ConvertJob: the time range becomes output frame
 * numbers, a pending mouse selection or pan becomes a crop in source pixels, and the rest is
 * copied over. Data also flows back, since fillJob writes the resulting crop into the settings and
 * clears the pending flag it has handled. For that reason each case starts from fresh settings and
 * a fresh job. Progress and control fields of the job must come through untouched, as the last
 * test shows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/fill_job.h"
#include "imaging/binarise.h"
#include "tests/support/settings_fixture.h"

namespace {

// The pane is 380x240 for a 640x480 frame, so the two axes scale differently: x by 640 / 380,
// about 1.684, and y by exactly 2. A mix-up of the axes therefore shows in the crop tests.
WindowSettings probed640x480() {
    WindowSettings w;
    w.sourcePath = "clip.avi";
    w.outputPath = "clip.avi.bin";
    w.outputType = "bin";
    fixture::probedAs(w, 640, 480, 25, 250);
    w.outputRate = 25;
    w.sourcePaneWidth = 380;
    w.sourcePaneHeight = 240;
    return w;
}

TEST(FillJob, TimeRangeInOutputFrames) {
    struct Case {
        uint32_t startFrame, endFrame;
        double sourceRate, outputRate;
        uint32_t startFrameInJob, endFrameInJob, startOut, endOut;
    };
    // Output frames are input frames times outputRate / sourceRate: 300 * 10 / 25 = 120. An end of
    // 0 means open and becomes 0xFFFFFFFF. Starts from 4294967280 up count as 0, while 4294967279
    // is kept. In the open case at 10 to 30, three times 0xFFFFFFFF leaves 4294967293 in the low
    // 32 bits.
    const Case cases[] = {
        {300, 900, 25, 10, 300, 900, 120, 360},
        {0, 0, 25, 25, 0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu},
        {4294967290u, 250, 25, 25, 0, 250, 0, 250},
        {4294967280u, 250, 25, 25, 0, 250, 0, 250},
        {4294967279u, 250, 25, 25, 4294967279u, 250, 4294967279u, 250},
        // Open end at a higher output rate: the truncated value keeps its low 32 bits.
        {0, 0, 10, 30, 0, 0xFFFFFFFFu, 0, static_cast<uint32_t>(12884901885ull & 0xFFFFFFFFull)},
        // Rates that give no finite quotient: the run ends with the source.
        {100, 200, 0, 25, 100, 200, 0, 0xFFFFFFFFu},
        {100, 200, 25, 0, 100, 200, 0, 0xFFFFFFFFu},
        {100, 200, std::nan(""), 25, 100, 200, 0, 0xFFFFFFFFu},
        {100, 200, 25, std::numeric_limits<double>::infinity(), 100, 200, 0, 0xFFFFFFFFu},
        {100, 200, -25, 25, 100, 200, 0, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        WindowSettings w = probed640x480();
        w.startFrame = c.startFrame;
        w.endFrame = c.endFrame;
        w.sourceRate = c.sourceRate;
        w.outputRate = c.outputRate;
        ConvertJob job;
        fillJob(w, job);
        EXPECT_EQ(job.spec.load().startFrame, c.startFrameInJob) << c.startFrame;
        EXPECT_EQ(job.spec.load().endFrame, c.endFrameInJob) << c.endFrame;
        EXPECT_EQ(job.startOut, c.startOut) << c.startFrame << " " << c.sourceRate;
        EXPECT_EQ(job.endOut, c.endOut) << c.endFrame << " " << c.sourceRate;
    }
}

TEST(FillJob, SelectionOnTheSourcePane) {
    struct Case {
        int32_t l, t, r, b;
        uint32_t x, y, w, h;
    };
    // Position and size are scaled and truncated separately. In the first case x is 10 * 640 / 380
    // = 16.8, giving 16, and the width is 100 * 640 / 380 = 168.4, giving 168. In the third, x is
    // 505 and the scaled width of 336 is cut to 640 - 505 = 135.
    const Case cases[] = {
        {10, 20, 110, 70, 16, 40, 168, 100},
        {10, 20, 10, 20, 16, 40, 1, 1},           // a click: width and height 0 give 1
        {300, 200, 500, 400, 505, 400, 135, 80},  // past the corner: cut at the edges
        {0, 0, 380, 240, 0, 0, 640, 480},
        {380, 240, 390, 250, 0, 0, 16, 20},  // starts outside: left and top stay 0
        // To the pane's right edge: the crop reaches the frame's last column
        // where both truncations are exact, and falls short of it by the
        // truncation otherwise.
        {19, 0, 380, 240, 32, 0, 608, 480},
        {378, 0, 380, 240, 636, 0, 3, 480},
    };
    for (const auto& c : cases) {
        WindowSettings w = probed640x480();
        w.drag.cropPending = true;
        w.drag.left = c.l;
        w.drag.top = c.t;
        w.drag.right = c.r;
        w.drag.bottom = c.b;
        ConvertJob job;
        fillJob(w, job);
        EXPECT_EQ(job.crop.load().x, c.x) << c.l;
        EXPECT_EQ(job.crop.load().y, c.y) << c.t;
        EXPECT_EQ(job.crop.load().width, c.w) << c.r;
        EXPECT_EQ(job.crop.load().height, c.h) << c.b;
        // Clearing the flag keeps the same drag from being applied again by the next fillJob, and
        // the written-back crop keeps settings and job in agreement.
        EXPECT_FALSE(w.drag.cropPending);
        EXPECT_EQ(w.cropX, c.x);
        EXPECT_EQ(w.cropY, c.y);
        EXPECT_EQ(w.cropWidth, c.w);
        EXPECT_EQ(w.cropHeight, c.h);
    }
}

TEST(FillJob, PanMovesTheCropInsideTheFrame) {
    struct Case {
        uint32_t x, y, w, h;
        int32_t dx, dy;
        uint32_t newX, newY;
    };
    // Pane distances scale like a selection: 38 becomes 64 pixels and 24 becomes 48. A step that
    // would leave the frame is dropped whole, not shortened to the edge: from x 30, a move of -64
    // leaves 30. Each axis is decided by itself, so x can move while y is blocked.
    const Case cases[] = {
        {100, 100, 200, 200, 38, 0, 164, 100},  {100, 100, 200, 200, -38, 24, 36, 148},
        {440, 100, 200, 200, 38, 0, 440, 100},   // already at the right edge: no move
        {30, 100, 200, 200, -38, 0, 30, 100},    // past the left edge: no move
        {30, 270, 200, 200, -38, 24, 30, 270},   // both blocked
        {100, 270, 200, 200, 38, 24, 164, 270},  // x moves, y blocked
    };
    for (const auto& c : cases) {
        WindowSettings w = probed640x480();
        ConvertJob job;
        // The pan starts from the crop already in the job, so that is where the case's rectangle
        // goes, not into the settings.
        job.crop.store({c.x, c.y, c.w, c.h});
        w.drag.panPending = true;
        w.drag.dx = c.dx;
        w.drag.dy = c.dy;
        fillJob(w, job);
        EXPECT_EQ(job.crop.load().x, c.newX) << c.x << " " << c.dx;
        EXPECT_EQ(job.crop.load().y, c.newY) << c.y << " " << c.dy;
        EXPECT_EQ(job.crop.load().width, c.w);
        EXPECT_EQ(job.crop.load().height, c.h);
        EXPECT_FALSE(w.drag.panPending);
        EXPECT_EQ(w.cropX, c.newX);
        EXPECT_EQ(w.cropY, c.newY);
    }
}

TEST(FillJob, CopiesSettingsAndLeavesTheRunAlone) {
    WindowSettings w = probed640x480();
    // The crop rectangle is expected in the job even with cropping switched off.
    w.cropEnabled = false;
    w.cropX = 7;
    w.cropY = 9;
    w.cropWidth = 11;
    w.cropHeight = 13;
    w.params.outWidth = 128;
    w.params.outHeight = 64;
    w.params.scanMode = MHBV;
    w.params.scanDirection = RULD;
    w.params.bitOrder = MsbFirst;
    w.params.invert = true;
    w.algorithm = BinariseAlgorithm::Threshold;
    w.params.grayLevel = 3.5;
    w.params.threshold = 99.25;

    ConvertJob job;
    // These values differ from what a reset would plausibly leave, so the checks at the end notice
    // if fillJob touches the state of a run.
    job.paused = true;
    job.stop = true;
    job.running = true;
    job.mode = RunMode::ConvertNew;
    job.outputCount = 42;
    job.skippedCount = 3;
    fillJob(w, job);

    EXPECT_EQ(job.spec.load().sourcePath, "clip.avi");
    EXPECT_EQ(job.spec.load().outputType, "bin");
    EXPECT_EQ(job.crop.load().x, 7u);
    EXPECT_EQ(job.crop.load().y, 9u);
    EXPECT_EQ(job.crop.load().width, 11u);
    EXPECT_EQ(job.crop.load().height, 13u);
    const OutputParams p = job.params.load();
    EXPECT_EQ(p.outWidth, 128);
    EXPECT_EQ(p.outHeight, 64);
    // Compared with plain numbers, not with the enum names used above, so renumbering an enum
    // fails here.
    EXPECT_EQ(p.scanMode, 2);
    EXPECT_EQ(p.scanDirection, 1);
    EXPECT_EQ(p.bitOrder, 1);
    EXPECT_EQ(p.invert, 1);
    // The job holds a pointer to the algorithm, so this compares addresses: algorithmOf must give
    // the same object on both calls.
    EXPECT_EQ(p.algorithm, &algorithmOf(BinariseAlgorithm::Threshold));
    EXPECT_EQ(p.grayLevel, 3.5);
    EXPECT_EQ(p.threshold, 99.25);
    EXPECT_EQ(job.spec.load().captureRate, 25.0);
    EXPECT_EQ(job.spec.load().frameCount, 250);

    EXPECT_TRUE(job.paused);
    EXPECT_TRUE(job.stop);
    EXPECT_TRUE(job.running);
    EXPECT_EQ(job.mode, RunMode::ConvertNew);
    EXPECT_EQ(job.outputCount, 42u);
    EXPECT_EQ(job.skippedCount, 3u);
}

}  // namespace
