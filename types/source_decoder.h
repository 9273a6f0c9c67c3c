#pragma once

// Who decodes a run's source. Both give the same frames, also after a seek to
// the range's start; Direct (FFmpeg's libraries, no OpenCV capture in
// between) is the faster, Capture (OpenCV's cv::VideoCapture) the reference
// it is held to.
enum class SourceDecoder : int { Direct = 0, Capture = 1 };

// How a run's frames were converted from the decoder's pixels: whole, or only
// the rows the crop and the scaling read (Direct, planar 4:2:0 sources, runs
// whose placement is fixed and whose source frames nobody looks at).
enum class FrameConversion : int { Whole = 0, RowsOnly = 1 };
