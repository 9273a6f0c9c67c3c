#pragma once
// The progress line glyphex-cli redraws on a terminal.
#include <cstdint>
#include <string>

struct ProgressFigures {
    uint32_t done = 0;   // output frames made so far
    uint32_t total = 0;  // output frames the run will make; 0 when not known
    double elapsed = 0;  // seconds since the run started
    double startup = 0;  // of them, the seconds before the first frame was made
};

// One line of at most columns - 1 characters (the last column would wrap on
// some terminals): a bar when there is room, the frames, the elapsed time, the
// speed and, with a known total, the time left: reckoned from the frames made
// since the first, once they have been made for a second (opening the source
// and the first frame would otherwise promise minutes for a job of seconds).
std::string progressLine(const ProgressFigures& figures, int columns);

// Columns of the terminal on stderr; 80 when it does not say.
int terminalColumns();

