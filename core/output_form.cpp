#include "core/output_form.h"

#include "core/source_choice.h"
#include "encode/c_array_writer.h"
#include "encode/lvgl_image.h"
#include "encode/modulo_rule.h"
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
    if (s.stream.compress || dataFormatOf(form.type) == DataFormat::Stream) {
        form.type = "stream";
        form.stream = s.stream;
        form.stream.compress = true;
        if (!cText) return form;
        // A stream's constants need a name, the plain LCDData text has none.
        form.cArray.header = header;
        form.cArray.layout = CLayout::Flat;
        if (form.cArray.name.empty())
            form.cArray.name = cNameFromPath(s.outputPath, cNameUseOf(form));
        return form;
    }
    form.cArray.header = cText && header;
    if (!cText) {
        form.cArray = CArrayStyle{};
        return form;
    }
    // LVGL reads I1 rows MSB first: other bytes would draw another picture.
    const OutputParams& p = s.params;
    if (form.cArray.lvgl != 0 &&
        ruleCode({p.scanMode, p.scanDirection, p.bitOrder, p.pixelOrder}) != kLvglRuleCode)
        form.cArray.lvgl = 0;
    // Two headers named alike would shadow each other's guard and array; LVGL's
    // images are named after the file as its converter names them.
    if ((form.cArray.header || form.cArray.lvgl != 0) && !form.cArray.named())
        form.cArray.name = cNameFromPath(s.outputPath, cNameUseOf(form));
    return form;
}

CNameUse cNameUseOf(const OutputForm& form) {
    CNameUse use;
    use.lvgl = form.type == "c" && form.cArray.lvgl != 0;
    use.player = form.type == "stream" && form.stream.player != PlayerPanel::None;
    return use;
}

std::string outputTypeFor(const std::optional<std::string>& asked, const std::string& path) {
    return asked.value_or(outputTypeOf(path));
}

void nameOutput(ConversionSettings& s, const std::string& path) {
    if (path == s.outputPath) return;
    s.outputPath = path;
    s.outputType = outputTypeFor(std::nullopt, path);
}
