// The decoder's portable walk alone, in a translation unit of its own, for
// the fuzz targets to hold the fast walk to the same bits.
#define GLYPHEX_STREAM_PORTABLE
#include "tests/fuzz/portable_stream.h"

int portable_stream_next(glyphex_stream* s, uint8_t* frame) { return glyphex_stream_next(s, frame); }
