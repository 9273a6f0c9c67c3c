#include "core/output_form.h"

#include "encode/c_array_writer.h"
#include "encode/output_writer.h"
#include "types/ascii_case.h"

OutputForm outputFormOf(const ConversionSettings& s) {
    OutputForm form;
    form.cArray = s.cArray;
    const bool header = endsWithAnyCase(s.outputPath, ".h");
    const std::string type = lowerAscii(s.outputType);
    // A .h is C text whatever reads it: raw bytes there would not compile.
    form.type = type == "h" ? "c" : type;
    const bool cText = dataFormatOf(form.type) == DataFormat::CArray;
    form.cArray.header = cText && header;
    if (!cText) {
        form.cArray = CArrayStyle{};
    } else if (form.cArray.header && !form.cArray.named()) {
        // Two headers named alike would shadow each other's guard and array.
        form.cArray.name = cNameFromPath(s.outputPath);
    }
    return form;
}
