#include "encode/lvgl_image.h"

#include "encode/c_array_writer.h"

namespace {

std::string guardOf(const OutputFile& file) { return cHeaderGuardOf(file); }

// A header may be included by several files; each gets its own copy.
const char* storage(const OutputFile& file) { return file.cArray.header ? "static " : ""; }

// Any version other than 8 gets the LVGL 9 type, the same split lvglFrame makes for the header
// fields.
const char* descriptorType(const OutputFile& file) {
    return file.cArray.lvgl == 8 ? "lv_img_dsc_t" : "lv_image_dsc_t";
}

// The attribute LVGL's converter gives an image of its own, here all frames'.
std::string attribute(const OutputFile& file) {
    return "LV_ATTRIBUTE_IMG_" + cConstantPrefix(file.cArray.name);
}

}  // namespace

std::string lvglHead(const OutputFile& file) {
    const std::string& name = file.cArray.name;
    std::string head;
    if (file.append) head += "\n";
    head += "/* " + name + ": " + std::to_string(file.frameWidth) + "x" +
            std::to_string(file.frameHeight) + " frames as LVGL " +
            std::to_string(file.cArray.lvgl) + " I1 images" +
            (file.ruleCode.empty() ? "" : ", rule " + file.ruleCode) + ", written by Glyphex */\n";
    if (file.cArray.header) head += "#ifndef " + guardOf(file) + "\n#define " + guardOf(file) + "\n";
    // As LVGL's own image converter includes it and places the pixels.
    head +=
        "#if defined(LV_LVGL_H_INCLUDE_SIMPLE)\n#include \"lvgl.h\"\n#else\n"
        "#include \"lvgl/lvgl.h\"\n#endif\n";
    head += "#ifndef LV_ATTRIBUTE_MEM_ALIGN\n#define LV_ATTRIBUTE_MEM_ALIGN\n#endif\n";
    const std::string prefix = cConstantPrefix(name);
    head += "#ifndef " + attribute(file) + "\n#define " + attribute(file) + "\n#endif\n";
    head += "#define " + prefix + "_WIDTH " + std::to_string(file.frameWidth) + "u\n";
    head += "#define " + prefix + "_HEIGHT " + std::to_string(file.frameHeight) + "u\n";
    head += "#define " + prefix + "_FRAME_MS " + std::to_string(file.frameMs) + "u\n";
    // Every frame's header is the same. Given by position, in the order the
    // header's bit-fields have on either byte order, it reads as C and as
    // C++ alike: C++ before C++20 has no designators, and not even C++20
    // nested ones such as .header.w.
    const std::string w = std::to_string(file.frameWidth), h = std::to_string(file.frameHeight);
    std::string little, big;
    if (file.cArray.lvgl == 8) {
        little = "LV_IMG_CF_INDEXED_1BIT, 0, 0, " + w + ", " + h;  // cf, always_zero, reserved, w, h
        big = h + ", " + w + ", 0, 0, LV_IMG_CF_INDEXED_1BIT";
    } else {
        const std::string stride = std::to_string((file.frameWidth + 7) / 8);
        // magic, cf, flags, w, h, stride, reserved_2
        little = "LV_IMAGE_HEADER_MAGIC, LV_COLOR_FORMAT_I1, 0, " + w + ", " + h + ", " + stride + ", 0";
        big = "0, " + stride + ", " + h + ", " + w + ", 0, LV_COLOR_FORMAT_I1, LV_IMAGE_HEADER_MAGIC";
    }
    head += "/* The header of every frame, its fields by position as LVGL declares them. */\n";
    head += "#if LV_BIG_ENDIAN_SYSTEM\n#define " + prefix + "_HEADER {" + big + "}\n#else\n";
    head += "#define " + prefix + "_HEADER {" + little + "}\n#endif\n";
    return head;
}

std::string lvglFrame(const OutputFile& file, const uint8_t* bytes, size_t n,
                      uint32_t frameNumber) {
    const std::string id = file.cArray.name + "_" + std::to_string(frameNumber - 1);
    std::string text = "\n";
    text += storage(file);
    text += "const LV_ATTRIBUTE_MEM_ALIGN LV_ATTRIBUTE_LARGE_CONST " + attribute(file) +
            " uint8_t " + id + "_map[] = {\n";
    text += "\t0xFF, 0xFF, 0xFF, 0xFF, /* index 0: white */\n";
    text += "\t0x00, 0x00, 0x00, 0xFF, /* index 1: black */\n";
    appendCHexLines(text, bytes, n, "\t");
    text += "};\n";
    text += storage(file);
    text += "const " + std::string(descriptorType(file)) + " " + id + " = {\n";
    text += "\t" + cConstantPrefix(file.cArray.name) + "_HEADER,\n";
    text += "\tsizeof(" + id + "_map), /* data_size */\n";
    text += "\t" + id + "_map, /* data */\n";
    if (file.cArray.lvgl != 8) text += "\tNULL, /* reserved */\n";
    text += "};\n";
    return text;
}

std::string lvglTail(const OutputFile& file, uint32_t frameCount) {
    const std::string& name = file.cArray.name;
    std::string tail = "\n";
    tail += storage(file);
    tail += "const " + std::string(descriptorType(file)) + " *const " + name + "[] = {\n";
    // Refers to the descriptors by name, so frames 1 to frameCount must all have been written: a
    // count of 3 lists NAME_0 to NAME_2.
    for (uint32_t i = 0; i < frameCount; ++i) tail += "\t&" + name + "_" + std::to_string(i) + ",\n";
    tail += "};\n";
    tail += "#define " + cConstantPrefix(name) + "_FRAME_COUNT " + std::to_string(frameCount) + "u\n";
    if (file.cArray.header) tail += "#endif /* " + guardOf(file) + " */\n";
    return tail;
}
