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

// Whether a run left source frames undecoded: frames the rate conversion
// drops whose packets no other frame is predicted from (Direct, runs whose
// rates are fixed), and when it decoded every frame although it could drop
// some, why.
enum class FrameSkipping : int {
    NotAsked = 0,   // no frame dropped, or the run's rates may change
    Skipping = 1,   // dropped frames left undecoded
    Codec = 2,      // not H.264 or MPEG-4 part 2, or the decoder is not the direct one
    Times = 3,      // the frames' times are not known before decoding
    FellBack = 4,   // the times or the stream turned out otherwise: decoded again from the start
    Stopped = 5,    // the times turned out uneven partway, nothing left out waiting: the rest decoded
};
