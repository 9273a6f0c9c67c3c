#pragma once

// How a frame (or its crop) takes the output size.
enum class OutputFit : int {
    Stretch = 0,  // to the whole output, aspect ignored
    Fit = 1,      // whole, aspect kept, bars of the bar level beside or above it
    Fill = 2,     // aspect kept, the centre cut to the output's aspect
};
