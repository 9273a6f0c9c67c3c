/*
 * Builds the C source text that holds a run of 1-bit frames as LVGL images. The text comes in
 * three pieces that must be joined in order: lvglHead once, lvglFrame for each frame, then
 * lvglTail. Nothing is remembered between the calls, so each needs the same OutputFile: its array
 * name, header flag and LVGL version decide identifiers, guard and descriptor type in all three.
 */
#include "encode/lvgl_image.h"

#include "encode/c_array_writer.h"

namespace {

std::string guardOf(const OutputFile& file) { return cHeaderGuard(file.cArray.name); }

// A header may be included by several files; each gets its own copy.
const char* storage(const OutputFile& file) { return file.cArray.header ? "static " : ""; }

// Any version other than 8 gets the LVGL 9 type, the same split lvglFrame makes for the header
// fields.
const char* descriptorType(const OutputFile& file) {
    return file.cArray.lvgl == 8 ? "lv_img_dsc_t" : "lv_image_dsc_t";
}

}  // namespace

int lvglVersionForPreset(const std::string& preset, int chosen) {
    // A version chosen earlier is dropped here: with another preset, even a chosen 8 comes back as
    // 0.
    if (preset != "lvgl-i1") return 0;
    return chosen != 0 ? chosen : 9;
}

std::string lvglHead(const OutputFile& file) {
    const std::string& name = file.cArray.name;
    std::string head;
    if (file.append) head += "\n";
    head += "/* " + name + ": " + std::to_string(file.frameWidth) + "x" +
            std::to_string(file.frameHeight) + " frames as LVGL " +
            std::to_string(file.cArray.lvgl) + " I1 images" +
            (file.ruleCode.empty() ? "" : ", rule " + file.ruleCode) + ", written by Glyphex */\n";
    // The guard opened here is closed by lvglTail under the same header flag.
    if (file.cArray.header) head += "#ifndef " + guardOf(file) + "\n#define " + guardOf(file) + "\n";
    // As LVGL's own image converter includes it.
    head +=
        "#if defined(LV_LVGL_H_INCLUDE_SIMPLE)\n#include \"lvgl.h\"\n#else\n"
        "#include \"lvgl/lvgl.h\"\n#endif\n";
    const std::string prefix = cConstantPrefix(name);
    head += "#define " + prefix + "_WIDTH " + std::to_string(file.frameWidth) + "u\n";
    head += "#define " + prefix + "_HEIGHT " + std::to_string(file.frameHeight) + "u\n";
    head += "#define " + prefix + "_FRAME_MS " + std::to_string(file.frameMs) + "u\n";
    return head;
}

std::string lvglFrame(const OutputFile& file, const uint8_t* bytes, size_t n,
                      uint32_t frameNumber) {
    // Unsigned arithmetic: a frameNumber of 0 would wrap to 4294967295, a name lvglTail's table
    // does not list.
    const std::string id = file.cArray.name + "_" + std::to_string(frameNumber - 1);
    std::string text = "\n";
    text += storage(file);
    text += "const uint8_t " + id + "_map[] = {\n";
    // The palette must precede the pixel rows, since .data points at the start of this map.
    text += "\t0xFF, 0xFF, 0xFF, 0xFF, /* index 0: white */\n";
    text += "\t0x00, 0x00, 0x00, 0xFF, /* index 1: black */\n";
    appendCHexLines(text, bytes, n, "\t");
    text += "};\n";
    text += storage(file);
    text += "const " + std::string(descriptorType(file)) + " " + id + " = {\n";
    const std::string w = std::to_string(file.frameWidth), h = std::to_string(file.frameHeight);
    if (file.cArray.lvgl == 8) {
        text += "\t.header.cf = LV_IMG_CF_INDEXED_1BIT,\n";
        text += "\t.header.always_zero = 0,\n";
        text += "\t.header.reserved = 0,\n";
        text += "\t.header.w = " + w + ",\n";
        text += "\t.header.h = " + h + ",\n";
    } else {
        text += "\t.header.magic = LV_IMAGE_HEADER_MAGIC,\n";
        text += "\t.header.cf = LV_COLOR_FORMAT_I1,\n";
        text += "\t.header.flags = 0,\n";
        text += "\t.header.w = " + w + ",\n";
        text += "\t.header.h = " + h + ",\n";
        // Bytes in one pixel row, rounded up and without the palette: a width of 122 gives (122 +
        // 7) / 8 = 16.
        text += "\t.header.stride = " + std::to_string((file.frameWidth + 7) / 8) + ",\n";
    }
    // Counts the 8 palette bytes too: 4000 bytes of rows give 4008.
    text += "\t.data_size = sizeof(" + id + "_map),\n";
    text += "\t.data = " + id + "_map,\n";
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
