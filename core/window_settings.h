#pragma once
// The settings a conversion is made of, and the main window's record around
// them: the same conversion settings plus what the window shows and the state
// its rules keep. The settings rules and fillJob run on the record and are
// tested without a window; the Qt dialog owns one and moves values between it
// and its widgets.
#include <cstdint>
#include <string>

#include "types/binarise_algorithm.h"
#include "types/c_array_style.h"
#include "types/fit_mode.h"
#include "types/still_background.h"
#include "types/output_params.h"
#include "types/stream_style.h"

struct PaneImages;
class RunObserver;

// A left-drag selection or right-drag pan on the source pane, waiting for fillJob.
struct PaneDrag {
    bool cropPending = false;
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // selection, pane pixels
    bool panPending = false;
    int32_t dx = 0, dy = 0;  // pan, pane pixels
};

// Everything that decides the bytes a conversion writes, and what the source
// was probed as. The window and the command line fill one alike.
struct ConversionSettings {
    // Files.
    std::string sourcePath;  // UTF-8
    std::string outputPath;  // UTF-8
    std::string outputType;  // extension without its dot
    bool append = false;     // "添加"

    // The source as probed.
    double probedRate = 0.0;
    uint32_t sourceWidth = 0;
    uint32_t sourceHeight = 0;
    int32_t frameCount = 0;
    uint32_t firstFrame = 0;  // lowest allowed start frame, as probed

    // Time range, source rate and crop ("修改" unlocks them).
    bool cropEnabled = false;
    double sourceRate = 0.0;  // "帧速"
    uint32_t startFrame = 0;
    uint32_t endFrame = 0;
    uint32_t cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0;

    // Output: size, rule, invert ("反相"), the mark, the levels and the looks.
    OutputParams params{.outWidth = 380, .outHeight = 240, .grayLevel = 16.0, .threshold = 128.0};
    double outputRate = 30.0;  // "帧率"
    // One output frame per source frame, each shown for its own time (a GIF's
    // delays kept): the output rate is then the source's.
    bool rateSource = false;
    StillBackground background = StillBackground::White;  // under a picture's transparency
    CArrayStyle cArray;        // the named C forms; unnamed by default
    StreamStyle stream;        // the compressed stream instead of raw frames
    uint64_t maxBytes = 0;     // the most the data may take; 0: no limit
    BinariseAlgorithm algorithm = BinariseAlgorithm::FourDirectionDiffusion;

    // Preview panes: what they show and how.
    bool showInput = true, showOutput = true;
    bool inputEveryTenth = false, outputEveryTenth = false;
    FitMode inputFit = FitMode::AutoFit;
    FitMode outputFit = FitMode::Centre;
};

struct WindowSettings : ConversionSettings {
    std::string ruleCodeText;  // shown beside "取模规则:", built from params by ruleCode

    // The panes and who a run reports to.
    uint32_t sourcePaneWidth = 380, sourcePaneHeight = 240;
    PaneDrag drag;
    PaneImages* panes = nullptr;
    RunObserver* observer = nullptr;

    // ---- Settings rules (core/settings_rules.h, core/source_choice.h) ----
    // What the window shows and the state its rules keep, so the rules run and
    // are tested without a window.
    std::string startTimeText = "0.000";  // "时间:", seconds
    std::string endTimeText = "0.000";
    // Whether the start and the end were set (typed, read from a settings file
    // or given on the command line) rather than taken from the source: a
    // settings file stores only those, so a file made on one clip takes the
    // whole of the next. A probe clears both.
    bool startSet = false, endSet = false;
    int graySliderPos = 1;         // 1..1600
    int thresholdSliderPos = 100;  // 100..25600
    double grayScale = 1.0;        // slider positions per tenth of a level
    double thresholdScale = 1.0;
    std::string grayText = "0.00";  // the texts beside the sliders
    std::string thresholdText = "0.00";
    bool grayEnabled = true;                         // the gray slider and its edit
    bool levelEditFocused = false;                   // one of the two level edits has the focus
    bool autoFitInput = true, fillInput = false;     // source pane "自动适应" / "填充"
    bool autoFitOutput = false, fillOutput = false;  // result pane "自动适应" / "填充"
    bool rangeEditsEnabled = false;                  // rate, time and crop edits ("修改")
    bool sourcePreviewEnabled = false;               // the source "预览" button
    bool startEnabled = false;                       // "开始"
    bool outputPreviewEnabled = false;               // the output "预览" button
    // ---- end of the settings rules block ----
};

// The rate output frames are made at: the source's own with rateSource.
inline double outputRateOf(const WindowSettings& s) {
    return s.rateSource ? s.sourceRate : s.outputRate;
}
