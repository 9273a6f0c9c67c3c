#pragma once

// What a picture's transparent pixels lie on. Lit and Unlit name the colour
// that turns a panel's pixel on (a set bit: a dark pixel, or a light one once
// inverted) or leaves it off, so an OLED preset's background stays dark.
enum class StillBackground : int { White = 0, Black = 1, Lit = 2, Unlit = 3 };
