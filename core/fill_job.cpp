#include "core/fill_job.h"

#include "core/output_form.h"
#include "encode/player_sketch.h"
#include "imaging/binarise.h"

#include "types/rate.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoTo32 = 4294967296.0;

// The low 32 bits of trunc(v), as a conversion of the truncated value to a
// 32-bit unsigned integer would keep them. fmod is exact, so this holds for every
// finite double; a value that is not finite gives 0.
uint32_t low32OfTrunc(double v) {
    if (!std::isfinite(v)) return 0;
    double r = std::fmod(std::trunc(v), kTwoTo32);
    if (r < 0) r += kTwoTo32;
    return static_cast<uint32_t>(r);
}

// Maps a selection drawn on the source pane to source pixels.
void takeSelection(const WindowSettings& w, ConvertJob& job, uint32_t W, uint32_t H, double PW,
                   double PH) {
    const PaneDrag& d = w.drag;
    const auto L = static_cast<uint32_t>(d.left), T = static_cast<uint32_t>(d.top);
    const auto R = static_cast<uint32_t>(d.right), B = static_cast<uint32_t>(d.bottom);
    uint32_t cropX = 0, cropY = 0, cropWidth = 1, cropHeight = 1;

    const uint32_t x = low32OfTrunc(double(W) * L / PW);
    if (x <= W - 1) cropX = x;
    const uint32_t y = low32OfTrunc(double(H) * T / PH);
    if (y <= H - 1) cropY = y;
    const uint32_t wSel = R - L, hSel = B - T;
    const uint32_t cw = low32OfTrunc(double(wSel) * W / PW);
    if (cw + cropX > W) {
        cropWidth = W - cropX;
    } else if (wSel > 0) {
        cropWidth = cw;
    }
    const uint32_t ch = low32OfTrunc(double(hSel) * H / PH);
    if (ch + cropY > H) {
        cropHeight = H - cropY;
    } else if (hSel > 0) {
        cropHeight = ch;
    }
    job.crop.store({cropX, cropY, cropWidth, cropHeight});
}

// Moves the job's crop rectangle by a pan on the source pane; an axis that
// would leave the frame stays where it is.
void takePan(const WindowSettings& w, ConvertJob& job, uint32_t W, uint32_t H, double PW,
             double PH) {
    CropRect crop = job.crop.load();
    const uint32_t x = low32OfTrunc(w.drag.dx * double(W) / PW) + crop.x;
    if (x <= W - crop.width) crop.x = x;
    const uint32_t y = low32OfTrunc(w.drag.dy * double(H) / PH) + crop.y;
    if (y <= H - crop.height) crop.y = y;
    job.crop.store(crop);
}

}  // namespace

OutputRange outputRange(uint32_t startFrame, uint32_t endFrame, double sourceRate,
                        double outputRate) {
    if (!usableRate(sourceRate) || !usableRate(outputRate)) return {0, 0xFFFFFFFFu, true};
    const double start = outputRate * (startFrame / sourceRate);
    const double end = endFrame / sourceRate * outputRate;
    if (!std::isfinite(start) || !std::isfinite(end)) return {0, 0xFFFFFFFFu, true};
    // Past 32 bits the kept low bits would end the run anywhere; no run gets
    // that far, so such an end is no end.
    const bool open = endFrame == 0xFFFFFFFFu || std::trunc(end) >= kTwoTo32;
    return {low32OfTrunc(start), low32OfTrunc(end), open};
}

// A set bit is a dark pixel of the frame as written, which inverting makes a
// light pixel of the source: the colour that turns a panel's pixel on.
uint8_t stillBackgroundLevel(StillBackground background, bool invert) {
    const uint8_t lit = invert ? 255 : 0;
    switch (background) {
        case StillBackground::White:
            return 255;
        case StillBackground::Black:
            return 0;
        case StillBackground::Lit:
            return lit;
        case StillBackground::Unlit:
            return 255 - lit;
    }
    return 255;
}

void fillJob(WindowSettings& w, ConvertJob& job) {
    const OutputForm form = outputFormOf(w);
    // The decoder and the placement promise are the caller's, set on the job.
    job.spec.update([&](RunSpec& spec) {
        spec.sourcePath = w.sourcePath;
        spec.outputPath = w.outputPath;
        spec.outputType = form.type;
        spec.cArray = form.cArray;
        spec.stream = form.stream;
        spec.maxBytes = w.maxBytes;
        // A sketch's stream shares the board's flash with the sketch itself,
        // whichever front end writes it and whatever the output; a QMK
        // module's the keyboard's, which only its build knows.
        spec.maxBytes = boundedByPlayer(spec.maxBytes, w.stream);
        spec.stillBackground = stillBackgroundLevel(w.background, w.params.invert);
        spec.captureRate = w.probedRate;
        spec.frameCount = w.frameCount;
        spec.startFrame = w.startFrame >= 0xFFFFFFF0u ? 0u : w.startFrame;
        spec.endFrame = w.endFrame == 0 ? 0xFFFFFFFFu : w.endFrame;
        spec.rateSource = w.rateSource;
    });

    job.observer = w.observer;
    job.cropEnabled = w.cropEnabled;
    job.sourceRate = w.sourceRate;

    const uint32_t W = w.sourceWidth, H = w.sourceHeight;
    const double PW = w.sourcePaneWidth, PH = w.sourcePaneHeight;
    const bool paneKnown = PW > 0 && PH > 0;
    if (w.drag.cropPending && paneKnown) {
        takeSelection(w, job, W, H, PW, PH);
    } else if (w.drag.panPending && paneKnown) {
        takePan(w, job, W, H, PW, PH);
    } else {
        job.crop.store({w.cropX, w.cropY, w.cropWidth, w.cropHeight});
    }
    if (w.drag.cropPending || w.drag.panPending) {
        w.drag.cropPending = false;
        w.drag.panPending = false;
        const CropRect crop = job.crop.load();
        w.cropX = crop.x;
        w.cropY = crop.y;
        w.cropWidth = crop.width;
        w.cropHeight = crop.height;
    }

    job.outputRate = outputRateOf(w);

    const RunSpec spec = job.spec.load();
    const OutputRange range =
        outputRange(spec.startFrame, spec.endFrame, w.sourceRate, outputRateOf(w));
    job.startOut = range.startOut;
    job.endOut = range.endOut;
    job.rangeOpen = range.open;

    OutputParams params = w.params;
    params.algorithm = &algorithmOf(w.algorithm);
    job.params.store(params);

    job.panes = w.panes;
    job.inputFit = w.inputFit;
    job.showInput = w.showInput;
    job.inputEveryTenth = w.inputEveryTenth;
    job.outputFit = w.outputFit;
    job.showOutput = w.showOutput;
    job.outputEveryTenth = w.outputEveryTenth;
}
