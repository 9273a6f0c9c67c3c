#pragma once
#include "encode/glyphex_stream.h"

// glyphex_stream_next as it is built with GLYPHEX_STREAM_PORTABLE: every
// layout by the reference walk.
int portable_stream_next(glyphex_stream* s, uint8_t* frame);
