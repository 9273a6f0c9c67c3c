// The settings file: what is saved comes back, and a file that is not ours,
// newer or damaged leaves the settings as they were.
#include "core/settings_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/settings_levels.h"
#include "core/settings_rules.h"
#include "encode/modulo_rule.h"
#include "types/output_fit.h"
#include "tests/support/settings_fixture.h"

namespace {

// The window's start: no source, the first algorithm's levels.
WindowSettings fresh() {
    WindowSettings s;
    // The rest of the record keeps its defaults. Only the levels are filled from the selected
    // algorithm, so tests built on this start from levels that belong together.
    selectAlgorithm(s);
    return s;
}

// A source as probed: 640x480, 300 frames at 30 fps.
WindowSettings probed() {
    WindowSettings s = fresh();
    s.sourceWidth = 640;
    s.sourceHeight = 480;
    s.probedRate = 30;
    // Equal to the probed rate on purpose: a source rate the user has not changed is saved as 0,
    // so a test that wants one stored has to set something other than 30.
    s.sourceRate = 30;
    s.frameCount = 300;
    s.endFrame = 300;
    // The text has to agree with the frame numbers: 300 frames at 30 fps last 10.000 seconds.
    s.endTimeText = "10.000";
    // The crop starts as the whole picture, so a crop case has to shrink or move it before the
    // difference shows.
    s.cropWidth = 640;
    s.cropHeight = 480;
    return s;
}

// Each case changes one record, writes it as text and loads that text into a second record that
// never saw the change. Whatever the second one then holds can only have come through the file.
TEST(SettingsFile, EverySettingComesBack) {
    struct Case {
        const char* what;
        std::function<void(WindowSettings&)> change;
        std::function<bool(const WindowSettings&)> back;
    };
    // The path holds a space and an equals sign, so a line must be split at its first equals sign
    // and the rest kept whole as the value.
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
             // Only the texts and the two flags are set here, not the frame numbers. Without the
             // flags the range would count as untouched and be saved as zeros.
             s.startTimeText = "1.500";
             s.endTimeText = "4.000";
             s.startSet = s.endSet = true;
         },
         [](auto& s) {
             // The frames were never written by the change, so loading has to work them out from
             // the times: 1.5 s at 30 fps is frame 45, and 4 s is frame 120.
             return s.startFrame == 45 && s.endFrame == 120 && s.startTimeText == "1.500";
         }},
        {"source rate", [](auto& s) { s.sourceRate = 25; },
         [](auto& s) { return s.sourceRate == 25; }},
        {"crop",
         [](auto& s) {
             s.cropEnabled = true;
             // The rectangle lies inside the 640x480 source (10 + 300 = 310 across, 20 + 200 = 220
             // down), so holding it to the source leaves all four numbers alone.
             s.cropX = 10, s.cropY = 20, s.cropWidth = 300, s.cropHeight = 200;
         },
         [](auto& s) {
             return s.cropEnabled && s.cropX == 10 && s.cropY == 20 && s.cropWidth == 300 &&
                    s.cropHeight == 200;
         }},
        {"size",
         [](auto& s) {
             s.params.outWidth = 128;
             s.params.outHeight = 64;
         },
         [](auto& s) { return s.params.outWidth == 128 && s.params.outHeight == 64; }},
        {"output rate", [](auto& s) { s.outputRate = 12.5; },
         [](auto& s) { return s.outputRate == 12.5; }},
        {"algorithm and levels",
         [](auto& s) {
             s.algorithm = BinariseAlgorithm::MultiThreshold;
             // Selecting comes before the levels are written because it brings in the algorithm's
             // own levels; done afterwards, it could replace the 7 and the 90.
             selectAlgorithm(s);
             s.params.grayLevel = 7;
             s.params.threshold = 90;
             settleLevels(s);
         },
         [](auto& s) {
             return s.algorithm == BinariseAlgorithm::MultiThreshold && s.params.grayLevel == 7 &&
                    s.params.threshold == 90;
         }},
        {"threshold in hundredths", [](auto& s) { s.params.threshold = 100.25; },
         [](auto& s) { return s.params.threshold == 100.25; }},
        {"invert", [](auto& s) { s.params.invert = true; },
         [](auto& s) { return s.params.invert && s.params.invert; }},
        {"mark", [](auto& s) { s.params.mark = false; },
         [](auto& s) { return !s.params.mark && !s.params.mark; }},
        {"rule",
         [](auto& s) {
             // These four fields travel together as a single rule value in the file, so they are
             // changed and checked as one case.
             s.params.scanMode = MVBH, s.params.scanDirection = RDLU;
             s.params.bitOrder = MsbFirst, s.params.pixelOrder = Reverse;
         },
         [](auto& s) {
             return s.params.scanMode == MVBH && s.params.scanDirection == RDLU &&
                    s.params.bitOrder == MsbFirst && s.params.pixelOrder == Reverse;
         }},
        {"looks",
         [](auto& s) {
             // The algorithm is not looked at in the check below; a lost one would show up when
             // the two saved texts are compared. The numbers include a negative and several
             // fractions, all within the ranges the file accepts.
             s.algorithm = BinariseAlgorithm::Atkinson;
             s.params.holdBand = 6, s.params.brightness = -20.5, s.params.contrast = 1.25;
             s.params.gamma = 0.8, s.params.autoLevels = true;
         },
         [](auto& s) {
             return s.params.holdBand == 6 && s.params.brightness == -20.5 &&
                    s.params.contrast == 1.25 && s.params.gamma == 0.8 && s.params.autoLevels;
         }},
        {"output fit and bars",
         [](auto& s) {
             s.params.fit = OutputFit::Fit;
             s.params.barLevel = 255;
         },
         [](auto& s) { return s.params.fit == OutputFit::Fit && s.params.barLevel == 255; }},
        // Whether it is a header follows the output's name, in both front ends.
        {"C array",
         [](auto& s) {
             // The name must be a valid C identifier, or the load would be refused instead of
             // bringing it back. Members are given by position, so reordering the struct changes
             // what this case sets.
             s.cArray = {"logo", CLayout::Frames, true, false};
         },
         [](auto& s) {
             return s.cArray.name == "logo" && s.cArray.layout == CLayout::Frames &&
                    s.cArray.progmem;
         }},
        {"stream, player and limit",
         [](auto& s) {
             // Filled by position: compress, keyEvery, decoder, player, playerAddress. A member
             // inserted between these would shift the values after it.
             s.stream = {true, 7, false, PlayerPanel::Sh1106, 0x3D};
             s.maxBytes = 32768;
         },
         [](auto& s) {
             return s.stream.compress && s.stream.keyEvery == 7 && !s.stream.decoder &&
                    s.stream.player == PlayerPanel::Sh1106 && s.stream.playerAddress == 0x3D &&
                    s.maxBytes == 32768;
         }},
        {"pane fits",
         [](auto& s) {
             s.inputFit = FitMode::Fill;
             s.outputFit = FitMode::AutoFit;
         },
         [](auto& s) {
             // The change sets just the two fit modes, while this also checks the separate fill
             // and auto-fit flags. Loading must therefore bring those flags into line with the
             // mode it read.
             return s.inputFit == FitMode::Fill && s.fillInput && !s.autoFitInput &&
                    s.outputFit == FitMode::AutoFit && s.autoFitOutput;
         }},
    };
    for (const auto& c : cases) {
        WindowSettings saved = probed();
        c.change(saved);
        // Starts from the same probed source as the saved record, so times, crop and source rate
        // are held to the same limits on both sides.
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
        // Stays 0 when the file is turned away as a whole, as not ours or too new; a damaged file
        // gives the line at fault, counted from 1.
        int line;
    };
    // The version line has to come before any other setting or section. Several damaged cases put
    // a valid width ahead of the bad line, which catches a loader that applies lines as it reads
    // them.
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
        // Differs from the 128 in the texts above, so a width applied before the refusal would
        // change the saved text compared below.
        s.params.outWidth = 99;
        const std::string before = settingsFileText(s);
        const SettingsFileOutcome outcome = applySettingsFileText(c.text, s);
        EXPECT_EQ(outcome.error, c.error) << c.text;
        EXPECT_EQ(outcome.line, c.line) << c.text;
        EXPECT_EQ(settingsFileText(s), before) << c.text;
    }
    WindowSettings s = fresh();
    // The version found is reported even though the file is refused, so a caller can name it.
    EXPECT_EQ(applySettingsFileText("glyphex-settings = 3\n", s).version, 3);
}

// Unknown keys are skipped and named with their line and the key they most
// likely meant.
TEST(SettingsFile, UnknownKeysAndCommentsAreSkipped) {
    WindowSettings s = fresh();
    const auto outcome = applySettingsFileText(
        "# made by hand\n\nglyphex-settings = 1\n; old style comment\n"
        "colour-depth = 4\n  width   =  200  \nsparkle = yes\ngama = 2\nsource_rate = 5\n"
        "Width = 9\n",
        s);
    EXPECT_EQ(outcome.error, SettingsFileError::None);
    // Spaces around the key and the value are dropped. The later "Width = 9" does not replace the
    // 200, because keys are matched by exact case.
    EXPECT_EQ(s.params.outWidth, 200u);
    EXPECT_EQ(s.params.outHeight, 240u);
    // The line "gama = 2" is reported with gamma as its nearest key, but the guess is not acted
    // on, so gamma keeps its default.
    EXPECT_EQ(s.params.gamma, 1);
    struct Skipped {
        int line;
        const char* key;
        const char* nearest;
    };
    const Skipped expected[] = {{5, "colour-depth", ""},
                                {7, "sparkle", ""},
                                {8, "gama", "gamma"},
                                {9, "source_rate", "source-rate"},
                                {10, "Width", "width"}};
    // Must stop the test on a mismatch, since the loop below indexes the skipped list by the
    // expected count.
    ASSERT_EQ(outcome.skipped.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(outcome.skipped[i].line, expected[i].line) << expected[i].key;
        EXPECT_EQ(outcome.skipped[i].key, expected[i].key);
        EXPECT_EQ(outcome.skipped[i].nearest, expected[i].nearest) << expected[i].key;
    }
}

// A value its field cannot take is refused with its line and the reason, as
// the command line refuses the same value; nothing is clamped silently.
TEST(SettingsFile, ValuesOutOfRangeAreRefusedNamingTheLine) {
    struct Case {
        const char* line;
        const char* reason;  // part of the reason given
    };
    // Zero is refused for the output rate but is accepted for source-rate, where it stands for the
    // probed rate; a tiny source-rate such as 0.0001 is still out of range.
    const Case cases[] = {
        {"width = 5000", "width must lie within 1..1920"},
        {"width = 12.5", "whole numbers"},
        {"height = 0", "height must lie within 1..1080"},
        {"rate = 9000", "rate must lie within 0.01..600"},
        {"rate = 0", "rate must lie within"},
        {"source-rate = 0.0001", "source-rate must lie within"},
        {"threshold = 999", "threshold must lie within 1..256"},
        {"gray = 50", "gray must lie within 0.01..16"},
        {"brightness = -300", "brightness must lie within -255..255"},
        {"gamma = 0", "gamma must lie within 0.1..10"},
        {"hold = 400", "hold must lie within 0..255"},
        // The types in the writers' order (a new one comes after these).
        {"format = exe", "format expects one of bin, c, bmp, xbm, stream"},
        {"fit = squash", "fit expects one of stretch, fit, fill"},
        {"name = __clip", "name must be a C identifier"},
        {"crop = 1,2,3", "crop expects"},
        {"invert = yes", "invert expects 0 or 1"},
    };
    for (const auto& c : cases) {
        WindowSettings s = probed();
        const std::string before = settingsFileText(s);
        const auto outcome = applySettingsFileText(
            std::string("glyphex-settings = 1\n# a comment\n") + c.line + "\n", s);
        EXPECT_EQ(outcome.error, SettingsFileError::Damaged) << c.line;
        EXPECT_EQ(outcome.line, 3) << c.line;
        // Matches a fragment, so wording around it may change, but the key and the limits in it
        // may not.
        EXPECT_NE(outcome.reason.find(c.reason), std::string::npos)
            << c.line << ": " << outcome.reason;
        EXPECT_EQ(settingsFileText(s), before) << c.line;
    }
}

// What a value means depends on the source: a crop or an end past it is held
// to it, as the window's fields hold it.
TEST(SettingsFile, ValuesAreHeldToTheSource) {
    struct Case {
        const char* line;
        std::function<bool(const WindowSettings&)> held;
    };
    // A crop start of 700 is pulled back to 639, the last column of a 640 wide picture, and 900 by
    // 900 becomes 640 by 480. An end of 99 s lies past the 10 s clip and becomes its last frame,
    // 300. These loads succeed, unlike values outside a field's own range.
    const Case cases[] = {
        {"crop = 700,10,900,900",
         [](auto& s) { return s.cropX == 639 && s.cropWidth == 640 && s.cropHeight == 480; }},
        {"end = 99", [](auto& s) { return s.endFrame == 300 && s.endTimeText == "10.000"; }},
        // No source rate in the file: the probed one.
        {"source-rate = 0", [](auto& s) { return s.sourceRate == 30; }},
    };
    for (const auto& c : cases) {
        WindowSettings s = probed();
        const auto outcome =
            applySettingsFileText(std::string("glyphex-settings = 1\n") + c.line + "\n", s);
        EXPECT_EQ(outcome.error, SettingsFileError::None) << c.line;
        EXPECT_TRUE(c.held(s)) << c.line << "\n" << settingsFileText(s);
    }
}

// Files that travel: a byte-order mark, CR-only or CR LF line ends, a NUL.
TEST(SettingsFile, LineEndsAndMarksOfOtherSystems) {
    // The escape for the mark's last byte ends at the "g" because that is not a hex digit; a text
    // starting with a letter from a to f would be swallowed into it.
    for (const std::string& text : {std::string("\xEF\xBB\xBFglyphex-settings = 1\nwidth = 64\n"),
                                    std::string("glyphex-settings = 1\rwidth = 64\r"),
                                    std::string("glyphex-settings = 1\r\nwidth = 64\r\n")}) {
        WindowSettings s = probed();
        EXPECT_EQ(applySettingsFileText(text, s).error, SettingsFileError::None);
        EXPECT_EQ(s.params.outWidth, 64u);
    }
    WindowSettings s = probed();
    const auto outcome =
        applySettingsFileText(std::string("glyphex-settings = 1\nwidth = 12") + '\0' + "junk\n", s);
    EXPECT_EQ(outcome.error, SettingsFileError::Damaged);
    EXPECT_EQ(outcome.line, 2);
    // Too large for a 32-bit integer. It must still count as newer, with a version above 1, and
    // not wrap round to a small or negative number; the exact figure is left open.
    const auto huge = applySettingsFileText("glyphex-settings = 99999999999\n", s);
    EXPECT_EQ(huge.error, SettingsFileError::Newer);
    EXPECT_GT(huge.version, 1);
}

// A source rate is stored only when the user set one, so a file made on one
// clip plays the next at its own rate.
TEST(SettingsFile, TheProbedSourceRateIsNotStored) {
    WindowSettings s = probed();
    // The line breaks on both sides tie the match to a whole line, so a value such as 0.5 would
    // not pass for 0.
    EXPECT_NE(settingsFileText(s).find("\nsource-rate = 0\n"), std::string::npos);
    s.sourceRate = 12.5;
    EXPECT_NE(settingsFileText(s).find("\nsource-rate = 12.5\n"), std::string::npos);
}

// A range is stored only when the user set it: a file made on a clip with
// none takes the whole of the next clip, and one typed in the window travels.
TEST(SettingsFile, OnlyARangeTheUserSetIsStored) {
    WindowSettings eightSeconds = fresh();
    // 203 frames at 25 fps last 8.12 seconds, a length the typed ranges further down depend on.
    fixture::probedAs(eightSeconds, 768, 576, 25, 203);
    const std::string untouched = settingsFileText(eightSeconds);
    EXPECT_NE(untouched.find("\nstart = 0\nend = 0\n"), std::string::npos) << untouched;

    // Read on a longer clip, the whole clip; the fields show its length.
    WindowSettings longer = fresh();
    fixture::probedAs(longer, 320, 240, 30, 2385);
    ASSERT_EQ(applySettingsFileText(untouched, longer).error, SettingsFileError::None);
    EXPECT_EQ(longer.startFrame, 0u);
    // A stored end of 0 means up to the end of whichever clip is loaded, here all 2385 frames,
    // which at 30 fps is 79.500 s. The flags stay unset, so saving again writes zeros.
    EXPECT_EQ(longer.endFrame, 2385u);
    EXPECT_EQ(longer.endTimeText, "79.500");
    EXPECT_FALSE(longer.startSet || longer.endSet);

    // Typed in the window: what cuts the source is stored, what does not is not.
    struct Case {
        const char *start, *end;
        const char* stored;
    };
    // Each end is judged on its own. Both 99 and 8.2 lie past the clip's 8.12 s, so they cut
    // nothing and are stored as 0, while a start of 2 is kept.
    const Case cases[] = {
        {"1", "4", "\nstart = 1.000\nend = 4.000\n"},
        {"0", "4", "\nstart = 0\nend = 4.000\n"},
        {"2", "99", "\nstart = 2.000\nend = 0\n"},
        {"0", "8.2", "\nstart = 0\nend = 0\n"},
    };
    for (const auto& c : cases) {
        WindowSettings s = eightSeconds;
        s.startTimeText = c.start;
        s.endTimeText = c.end;
        // Settling comes first, so that what is noted as typed is the range already held to the
        // clip, not the raw text.
        settleTimeRange(s);
        noteTypedRange(s);
        const std::string text = settingsFileText(s);
        EXPECT_NE(text.find(c.stored), std::string::npos) << c.start << ".." << c.end << "\n"
                                                          << text;
        // Loaded onto the longer clip, where 4 s still fits. The same lines must come out again,
        // so the flags have to be restored along with the times.
        WindowSettings back = longer;
        ASSERT_EQ(applySettingsFileText(text, back).error, SettingsFileError::None);
        EXPECT_NE(settingsFileText(back).find(c.stored), std::string::npos) << c.stored;
    }
}

}  // namespace
