#pragma once
// FFmpeg's own log while a source is read, on stderr: none, its errors (as
// OpenCV leaves it), or its warnings and notes too. Its lines are FFmpeg's,
// not this program's; glyphex-cli picks how many by -q and -v.
enum class DecoderLog { Quiet, Errors, Verbose };
void setDecoderLog(DecoderLog log);
