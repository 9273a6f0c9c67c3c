#pragma once

// Placement of an image in a preview pane.
enum class FitMode : int { AutoFit = 0, Fill = 1, Centre = 2 };
