#pragma once
// What a run writes, decided from the output path and the settings by one rule
// for the window and the command line alike: a .h is C text with an include
// guard, named after the file when no name is given; a .c keeps the plain
// LCDData array unless a name or a C option asks for the named form. A
// compressed stream is raw bytes, or in .c/.h text always a named array.
// The writers' table (what each type writes, their summary of a run), the
// names C text takes and what keeps a name out, and LVGL's rows come with it.
#include <optional>
#include <string>

#include "core/window_settings.h"
#include "encode/c_names.h"
#include "encode/lvgl_image.h"
#include "encode/output_writer.h"

struct OutputForm {
    std::string type;  // a name from the writers' table (encode/output_writer.cpp)
    CArrayStyle cArray;
    StreamStyle stream;  // compress set whenever type is stream
};

OutputForm outputFormOf(const ConversionSettings& s);

// The type a run writes to path: the one asked for (--format, a settings
// file's "format"), else the file's extension as typed, so the window and
// glyphex-cli read the same name the same way.
std::string outputTypeFor(const std::optional<std::string>& asked, const std::string& path);

// A name reached the output field (typed, dropped, read back from the field):
// a new name takes its type from its extension, as glyphex-cli without
// --format does; the name already held keeps its type, which may be the one
// a settings file asked for.
void nameOutput(ConversionSettings& s, const std::string& path);

// What the form's array name must keep clear of besides C's and Arduino's.
CNameUse cNameUseOf(const OutputForm& form);

