// The size line's dry run: it measures the stream a conversion would write
// without touching what the settings name, and stops when told.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "core/fill_job.h"
#include "core/settings_schema.h"
#include "core/source_check.h"
#include "core/stream_measure.h"
#include "tests/support/clip_fixture.h"

namespace {

// A probed clip with a header as the output and an SSD1306 sketch beside it.
WindowSettings playerOn(const fixture::TempDir& dir) {
    const std::string clip = dir.file("clip.avi");
    // Expected, not asserted: a gtest ASSERT returns without a value, which a function returning
    // settings cannot do.
    EXPECT_TRUE(fixture::writeNumberedClip(clip, 12, 10));
    WindowSettings s;
    EXPECT_TRUE(checkSource(clip, &s).ok());
    s.sourcePath = clip;
    // Set after the probe, so these values stand whatever it wrote.
    s.params.outWidth = 128;
    s.params.outHeight = 64;
    // The clip's own rate, so its 12 frames give the 12 the measure is expected to count.
    s.outputRate = 10;
    // The output gets a folder of its own, apart from the clip, so that counting the folder's
    // files later sees only what belongs to the output.
    s.outputPath = dir.folder("sketch") + "/anim.h";
    s.outputType = "h";
    s.stream.compress = true;
    // Board, bus and kind stay at their defaults; the budget of 22156 expected below rests on
    // them.
    s.stream.player = PlayerPanel::Ssd1306;
    return s;
}

}  // namespace

TEST(StreamMeasure, LeavesTheOutputAndThePlayerFolderAlone) {
    fixture::TempDir dir;
    WindowSettings s = playerOn(dir);
    {
        // The output exists beforehand with known text, since opening it for writing would empty
        // it. It is closed before the measure so that the text is on disk.
        std::FILE* f = std::fopen(s.outputPath.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("kept", f);
        std::fclose(f);
    }
    std::atomic<bool> cancel{false};
    const StreamMeasure m = measureStream(s, cancel);
    // The failure is printed as a number, to tell why a measure did not finish.
    ASSERT_EQ(m.outcome, StreamMeasure::Outcome::Measured) << static_cast<int>(m.failure);
    EXPECT_GT(m.bytes, 0u);
    EXPECT_EQ(m.frames, 12u);
    EXPECT_EQ(m.budget, std::optional<uint32_t>(22156));
    EXPECT_EQ(fixture::readText(s.outputPath), "kept");
    // Nothing else landed in the sketch's folder: no .ino, no decoder.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(s.outputPath).parent_path()))
        ++files;
    // The one file is anim.h, written above.
    EXPECT_EQ(files, 1u);
}

TEST(StreamMeasure, StopsWhenCancelled) {
    fixture::TempDir dir;
    const WindowSettings s = playerOn(dir);
    // Raised before the call, so the result does not hang on timing between threads.
    std::atomic<bool> cancel{true};
    const StreamMeasure m = measureStream(s, cancel);
    EXPECT_EQ(m.outcome, StreamMeasure::Outcome::Cancelled);
    EXPECT_EQ(m.bytes, 0u);
}

TEST(StreamMeasure, BudgetAndTitlesAreTheBoardsAndThePlayers) {
    struct Case {
        PlayerPanel panel;
        PlayerBus bus;
        PlayerKind kind;
        PlayerBoard board;
        std::optional<uint32_t> budget;
        const char* boardTitle;
        const char* panelTitle;
    };
    // An empty budget means no bound is known, which is not the same as 0 bytes. The QMK row
    // shares panel, bus and board with the first, so its missing budget comes from the kind alone.
    // The Mega 2560's 32767 is 2^15 - 1.
    const Case cases[] = {
        {PlayerPanel::Ssd1306, PlayerBus::I2c, PlayerKind::Arduino, PlayerBoard::Uno, 22156, "Uno",
         "SSD1306"},
        {PlayerPanel::Ssd1306, PlayerBus::Spi, PlayerKind::Arduino, PlayerBoard::ProMicro, 17132,
         "Pro Micro", "SSD1306 SPI"},
        // An AVR's stream is one array, whatever its flash.
        {PlayerPanel::Sh1106, PlayerBus::I2c, PlayerKind::Arduino, PlayerBoard::Mega2560, 32767,
         "Mega 2560", "SH1106"},
        {PlayerPanel::Ssd1306, PlayerBus::I2c, PlayerKind::Qmk, PlayerBoard::Uno, std::nullopt,
         "Uno", "SSD1306"},
        {PlayerPanel::None, PlayerBus::I2c, PlayerKind::Arduino, PlayerBoard::Esp32, std::nullopt,
         "ESP32", ""},
    };
    for (const Case& c : cases) {
        // A fresh style for each case, so no choice carries over from the one before.
        StreamStyle st;
        st.player = c.panel;
        st.playerBus = c.bus;
        st.playerKind = c.kind;
        st.board = c.board;
        EXPECT_EQ(playerBudgetOf(st), c.budget) << c.boardTitle << " " << c.panelTitle;
        EXPECT_EQ(boardTitle(c.board), c.boardTitle);
        EXPECT_EQ(playerPanelTitle(st), c.panelTitle);
    }
}

// The job a window fills bounds a player's stream by what the board leaves
// it, as glyphex-cli bounds --max-bytes.
TEST(StreamMeasure, FillJobBoundsAPlayersStreamByItsBoard) {
    // In maxBytes and inJob 0 means no limit. With a budget the lower of the two wins: 5000
    // against 22156 stays 5000, and 50000 becomes 22156. Without a budget the user's 0 passes
    // through.
    struct Case {
        const char* what;
        const char* output;
        PlayerPanel panel;
        PlayerKind kind;
        uint64_t maxBytes;
        uint64_t inJob;
    };
    const Case cases[] = {
        {"a sketch on an Uno", "anim.h", PlayerPanel::Ssd1306, PlayerKind::Arduino, 0, 22156},
        {"a lower limit of the user's", "anim.h", PlayerPanel::Ssd1306, PlayerKind::Arduino, 5000,
         5000},
        {"a higher limit of the user's", "anim.h", PlayerPanel::Ssd1306, PlayerKind::Arduino, 50000,
         22156},
        {"a QMK module", "anim.h", PlayerPanel::Ssd1306, PlayerKind::Qmk, 0, 0},
        {"no player", "anim.h", PlayerPanel::None, PlayerKind::Arduino, 0, 0},
        // Bounded all the same, as glyphex-cli bounds any output with a player.
        {"a raw stream", "anim.bin", PlayerPanel::Ssd1306, PlayerKind::Arduino, 0, 22156},
        {"raw frames", "anim.bin", PlayerPanel::Ssd1306, PlayerKind::Arduino, 0, 22156},
    };
    for (const Case& c : cases) {
        WindowSettings s;
        // The clip is never made: the bound comes from the settings alone.
        s.sourcePath = "clip.avi";
        s.outputPath = c.output;
        // extension() keeps its dot, so ".bin" is cut to "bin".
        s.outputType = std::filesystem::path(c.output).extension().string().substr(1);
        // The case is picked out by its text, so renaming "raw frames" would turn its compression
        // on and leave it the same as the case before.
        s.stream.compress = std::string(c.what) != "raw frames";
        s.stream.player = c.panel;
        s.stream.playerKind = c.kind;
        s.maxBytes = c.maxBytes;
        ConvertJob job;
        fillJob(s, job);
        EXPECT_EQ(job.spec.load().maxBytes, c.inJob) << c.what;
    }
}
