#pragma once

// What a run does; the numbers are the window's own and stay visible.
enum class RunMode : int { Idle = 0, Preview = 1, ConvertAppend = 4, ConvertNew = 5 };
