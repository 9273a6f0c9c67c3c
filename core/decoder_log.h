#pragma once
// What FFmpeg logs while a source is read, handed to the front end's printer:
// glyphex-cli drops it, prints its errors, or all of it with --verbose.
#include "source/ffmpeg_log.h"
