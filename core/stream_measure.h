#pragma once
// How large the compressed stream of the settings would be, and what the
// player's board leaves it: a dry run of the same pipeline a conversion
// runs, into a temporary file, so the window can show the stream against the
// board's flash while the user changes the range, the rate or the algorithm.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "core/run_observer.h"
#include "core/window_settings.h"
#include "encode/player_sketch.h"  // playerBudgetOf
#include "types/problem.h"

struct StreamMeasure {
    enum class Outcome { Measured, Cancelled, Failed };
    Outcome outcome = Outcome::Failed;
    uint64_t bytes = 0;  // the stream's bytes, as a .bin of it holds them
    uint32_t frames = 0;
    // What the board's flash leaves the stream beside the player sketch's own
    // code; none without an Arduino player (a QMK keyboard's build knows its own).
    std::optional<uint32_t> budget;
    // Why the run failed, when it did.
    RunFailure failure = RunFailure::None;
    std::optional<Problem> problem;
};

// The board as people name it ("Uno", "Pro Micro") and the player's panel
// with its bus ("SSD1306", "SSD1306 SPI"); the panel's is empty without one.
std::string boardTitle(PlayerBoard board);
std::string playerPanelTitle(const StreamStyle& stream);

// Runs the settings' conversion as a compressed stream into a temporary file
// and measures it; the output the settings name is not touched, nor any
// player folder. cancel, once set, ends the run as soon as it can. Blocks:
// call it from a worker thread.
StreamMeasure measureStream(const WindowSettings& s, const std::atomic<bool>& cancel);
