#include "core/output_form.h"

#include <filesystem>

#include "encode/c_array_writer.h"
#include "encode/output_writer.h"
#include "types/ascii_case.h"

std::string cNameFromPath(const std::string& path) {
    const std::string stem = std::filesystem::path(path).stem().string();
    std::string name;
    for (const char c : stem) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_';
        const char next = word ? c : '_';
        // "__" is reserved; a run of separators becomes one.
        if (next == '_' && !name.empty() && name.back() == '_') continue;
        name += next;
    }
    while (!name.empty() && name.front() == '_') name.erase(0, 1);
    if (name.size() > 48) name.resize(48);
    while (!name.empty() && name.back() == '_') name.pop_back();
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) name = "frames_" + name;
    if (name.back() == '_') name.pop_back();
    if (!isUsableCName(name)) name += "_frames";
    return name;
}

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
            form.cArray.name = cNameFromPath(s.outputPath);
        return form;
    }
    form.cArray.header = cText && header;
    if (!cText) {
        form.cArray = CArrayStyle{};
    } else if (form.cArray.header && !form.cArray.named()) {
        // Two headers named alike would shadow each other's guard and array.
        form.cArray.name = cNameFromPath(s.outputPath);
    }
    return form;
}
