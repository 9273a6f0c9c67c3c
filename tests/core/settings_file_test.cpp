// The settings file: what is saved comes back, and a file that is not ours,
// newer or damaged leaves the settings as they were.
#include "core/settings_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/settings_levels.h"
#include "encode/modulo_rule.h"
#include "types/output_fit.h"

namespace {

// The window's start: no source, the first algorithm's levels.
WindowSettings fresh() {
    WindowSettings s;
    selectAlgorithm(s);
    return s;
}

// A source as probed: 640x480, 300 frames at 30 fps.
WindowSettings probed() {
    WindowSettings s = fresh();
    s.sourceWidth = 640;
    s.sourceHeight = 480;
    s.probedRate = 30;
    s.sourceRate = 30;
    s.frameCount = 300;
    s.endFrame = 300;
    s.endTimeText = "10.000";
    s.cropWidth = 640;
    s.cropHeight = 480;
    return s;
}

TEST(SettingsFile, EverySettingComesBack) {
    struct Case {
        const char* what;
        std::function<void(WindowSettings&)> change;
        std::function<bool(const WindowSettings&)> back;
    };
    const Case cases[] = {
        {"source", [](auto& s) { s.sourcePath = "/clips/a b=c.mp4"; },
         [](auto& s) { return s.sourcePath == "/clips/a b=c.mp4"; }},
        {"output", [](auto& s) { s.outputPath = "out/frames.c"; },
         [](auto& s) { return s.outputPath == "out/frames.c"; }},
        {"format", [](auto& s) { s.outputType = "bmp"; },
         [](auto& s) { return s.outputType == "bmp"; }},
        {"append", [](auto& s) { s.append = true; }, [](auto& s) { return s.append; }},
        {"time range",
         [](auto& s) {
             s.startTimeText = "1.500";
             s.endTimeText = "4.000";
         },
         [](auto& s) {
             return s.startFrame == 45 && s.endFrame == 120 && s.startTimeText == "1.500";
         }},
        {"source rate", [](auto& s) { s.sourceRate = 25; },
         [](auto& s) { return s.sourceRate == 25; }},
        {"crop",
         [](auto& s) {
             s.cropEnabled = true;
             s.cropX = 10, s.cropY = 20, s.cropWidth = 300, s.cropHeight = 200;
         },
         [](auto& s) {
             return s.cropEnabled && s.cropX == 10 && s.cropY == 20 && s.cropWidth == 300 &&
                    s.cropHeight == 200;
         }},
        {"size",
         [](auto& s) {
             s.outWidth = 128;
             s.outHeight = 64;
         },
         [](auto& s) { return s.outWidth == 128 && s.outHeight == 64; }},
        {"output rate", [](auto& s) { s.outputRate = 12.5; },
         [](auto& s) { return s.outputRate == 12.5; }},
        {"algorithm and levels",
         [](auto& s) {
             s.algorithm = BinariseAlgorithm::MultiThreshold;
             selectAlgorithm(s);
             s.grayLevel = 7;
             s.threshold = 90;
             settleLevels(s);
         },
         [](auto& s) {
             return s.algorithm == BinariseAlgorithm::MultiThreshold && s.grayLevel == 7 &&
                    s.threshold == 90;
         }},
        {"threshold in hundredths", [](auto& s) { s.threshold = 100.25; },
         [](auto& s) { return s.threshold == 100.25; }},
        {"invert", [](auto& s) { s.invert = true; },
         [](auto& s) { return s.invert && s.params.invert == 1; }},
        {"mark", [](auto& s) { s.mark = false; },
         [](auto& s) { return !s.mark && s.params.mark == 0; }},
        {"rule",
         [](auto& s) {
             s.params.scanMode = MVBH, s.params.scanDirection = RDLU;
             s.params.bitOrder = MsbFirst, s.params.pixelOrder = Reverse;
         },
         [](auto& s) {
             return s.params.scanMode == MVBH && s.params.scanDirection == RDLU &&
                    s.params.bitOrder == MsbFirst && s.params.pixelOrder == Reverse;
         }},
        {"looks",
         [](auto& s) {
             s.algorithm = BinariseAlgorithm::Atkinson;
             s.params.holdBand = 6, s.params.brightness = -20.5, s.params.contrast = 1.25;
             s.params.gamma = 0.8, s.params.autoLevels = 1;
         },
         [](auto& s) {
             return s.params.holdBand == 6 && s.params.brightness == -20.5 &&
                    s.params.contrast == 1.25 && s.params.gamma == 0.8 && s.params.autoLevels == 1;
         }},
        {"output fit and bars",
         [](auto& s) {
             s.params.fit = static_cast<int>(OutputFit::Fit);
             s.params.barLevel = 255;
         },
         [](auto& s) { return s.params.fit == 1 && s.params.barLevel == 255; }},
        {"C array",
         [](auto& s) {
             s.cArray = {"logo", CLayout::Frames, true, true};
         },
         [](auto& s) {
             return s.cArray.name == "logo" && s.cArray.layout == CLayout::Frames &&
                    s.cArray.progmem && s.cArray.header;
         }},
        {"pane fits",
         [](auto& s) {
             s.inputFit = FitMode::Fill;
             s.outputFit = FitMode::AutoFit;
         },
         [](auto& s) {
             return s.inputFit == FitMode::Fill && s.fillInput && !s.autoFitInput &&
                    s.outputFit == FitMode::AutoFit && s.autoFitOutput;
         }},
    };
    for (const auto& c : cases) {
        WindowSettings saved = probed();
        c.change(saved);
        WindowSettings loaded = probed();
        const SettingsFileOutcome outcome = applySettingsFileText(settingsFileText(saved), loaded);
        EXPECT_EQ(outcome.error, SettingsFileError::None) << c.what;
        EXPECT_TRUE(c.back(loaded)) << c.what << "\n" << settingsFileText(loaded);
        // Saving what was loaded writes the same file.
        EXPECT_EQ(settingsFileText(loaded), settingsFileText(saved)) << c.what;
    }
}

TEST(SettingsFile, RefusedFilesChangeNothing) {
    struct Case {
        const char* text;
        SettingsFileError error;
        int line;
    };
    const Case cases[] = {
        {"", SettingsFileError::NotOurs, 0},
        {"width = 128\n", SettingsFileError::NotOurs, 0},
        {"[General]\nglyphex-settings = 1\n", SettingsFileError::NotOurs, 0},
        {"glyphex-settings = 2\nwidth = 128\n", SettingsFileError::Newer, 0},
        {"glyphex-settings = one\n", SettingsFileError::Damaged, 1},
        {"glyphex-settings = 1\nwidth = 128\nheight = 6x4\n", SettingsFileError::Damaged, 3},
        {"glyphex-settings = 1\nwidth = 128\nthis line is cut o", SettingsFileError::Damaged, 3},
        {"glyphex-settings = 1\nrule = MHBH-XXXX-L-N\n", SettingsFileError::Damaged, 2},
        {"glyphex-settings = 1\nalgorithm = sharpen\n", SettingsFileError::Damaged, 2},
        {"glyphex-settings = 1\ncrop = 1,2,3\n", SettingsFileError::Damaged, 2},
        {"glyphex-settings = 1\ninvert = yes\n", SettingsFileError::Damaged, 2},
    };
    for (const auto& c : cases) {
        WindowSettings s = probed();
        s.outWidth = 99;
        const std::string before = settingsFileText(s);
        const SettingsFileOutcome outcome = applySettingsFileText(c.text, s);
        EXPECT_EQ(outcome.error, c.error) << c.text;
        EXPECT_EQ(outcome.line, c.line) << c.text;
        EXPECT_EQ(settingsFileText(s), before) << c.text;
    }
    WindowSettings s = fresh();
    EXPECT_EQ(applySettingsFileText("glyphex-settings = 3\n", s).version, 3);
}

TEST(SettingsFile, UnknownKeysAndCommentsAreSkipped) {
    WindowSettings s = fresh();
    const auto outcome = applySettingsFileText(
        "# made by hand\n\nglyphex-settings = 1\n; old style comment\n"
        "colour-depth = 4\n  width   =  200  \nsparkle = yes\n",
        s);
    EXPECT_EQ(outcome.error, SettingsFileError::None);
    EXPECT_EQ(s.outWidth, 200u);
    EXPECT_EQ(s.outHeight, 240u);
}

TEST(SettingsFile, ValuesAreHeldAsTypedValuesAre) {
    struct Case {
        const char* line;
        std::function<bool(const WindowSettings&)> held;
    };
    const Case cases[] = {
        {"width = 5000", [](auto& s) { return s.outWidth == 1920; }},
        {"height = 0", [](auto& s) { return s.outHeight == 1; }},
        {"rate = 9000", [](auto& s) { return s.outputRate == 600; }},
        {"rate = 0", [](auto& s) { return s.outputRate == 0; }},  // Start refuses it, as typed
        {"source-rate = 0.0001", [](auto& s) { return s.sourceRate == 0.01; }},
        {"threshold = 999", [](auto& s) { return s.threshold == 256; }},
        {"gray = 50", [](auto& s) { return s.grayLevel == 16; }},
        {"brightness = -300", [](auto& s) { return s.params.brightness == -255; }},
        {"gamma = 0", [](auto& s) { return s.params.gamma == 0.1; }},
        {"hold = 400", [](auto& s) { return s.params.holdBand == 255; }},
        {"crop = 700,10,900,900",
         [](auto& s) { return s.cropX == 639 && s.cropWidth == 640 && s.cropHeight == 480; }},
        {"end = 99", [](auto& s) { return s.endFrame == 300 && s.endTimeText == "10.000"; }},
    };
    for (const auto& c : cases) {
        WindowSettings s = probed();
        const auto outcome =
            applySettingsFileText(std::string("glyphex-settings = 1\n") + c.line + "\n", s);
        EXPECT_EQ(outcome.error, SettingsFileError::None) << c.line;
        EXPECT_TRUE(c.held(s)) << c.line << "\n" << settingsFileText(s);
    }
}

}  // namespace
