// LVGL's image text, to the byte: the palette before the pixels and the
// descriptor fields LVGL 8 and 9 declare.
#include "encode/lvgl_image.h"

#include <gtest/gtest.h>

namespace {

// Builds the one output description these tests share, so expected texts differ only by LVGL
// version and by whether the target is a header or a source file.
OutputFile lvglFile(int version, bool header) {
    OutputFile file;
    file.format = DataFormat::CArray;
    // Goes into array names as it stands (anim_0_map) and into macros in capitals (ANIM_WIDTH).
    file.cArray.name = "anim";
    file.cArray.lvgl = version;
    file.cArray.header = header;
    // The extension follows the same flag as cArray.header, so the two cannot disagree.
    file.path = header ? "dir/anim.h" : "dir/anim.c";
    file.frameWidth = 10;
    file.frameHeight = 1;
    // Ten one-bit pixels round up to (10 + 7) / 8 = 2 bytes; with a single row this is also the
    // stride of 2 in the LVGL 9 header.
    file.frameBytes = 2;
    file.frameMs = 40;
    file.ruleCode = kLvglRuleCode;
    return file;
}

TEST(LvglImage, EveryFrameAPaletteAndADescriptor) {
    // Ten pixels, leftmost in the high bit: 0xA5 holds the first eight, the top two bits of 0xC0
    // the last two, and its six low bits are padding.
    const uint8_t bytes[] = {0xA5, 0xC0};
    // Frames are passed counting from 1 but named from 0, so frame 3 becomes anim_2. The sizeof in
    // the descriptor covers 8 palette bytes plus 2 pixel bytes.
    EXPECT_EQ(lvglFrame(lvglFile(9, false), bytes, 2, 3),
              "\nconst LV_ATTRIBUTE_MEM_ALIGN LV_ATTRIBUTE_LARGE_CONST LV_ATTRIBUTE_IMG_ANIM "
              "uint8_t anim_2_map[] = {\n"
              "\t0xFF, 0xFF, 0xFF, 0xFF, /* index 0: white */\n"
              "\t0x00, 0x00, 0x00, 0xFF, /* index 1: black */\n"
              "\t0xA5, 0xC0,\n"
              "};\n"
              "const lv_image_dsc_t anim_2 = {\n"
              "\tANIM_HEADER,\n"
              "\tsizeof(anim_2_map), /* data_size */\n"
              "\tanim_2_map, /* data */\n"
              "\tNULL, /* reserved */\n"
              "};\n");
    // LVGL 8 has no reserved pointer; in a header every array is the includer's own.
    EXPECT_EQ(lvglFrame(lvglFile(8, true), bytes, 2, 1),
              "\nstatic const LV_ATTRIBUTE_MEM_ALIGN LV_ATTRIBUTE_LARGE_CONST LV_ATTRIBUTE_IMG_ANIM "
              "uint8_t anim_0_map[] = {\n"
              "\t0xFF, 0xFF, 0xFF, 0xFF, /* index 0: white */\n"
              "\t0x00, 0x00, 0x00, 0xFF, /* index 1: black */\n"
              "\t0xA5, 0xC0,\n"
              "};\n"
              "static const lv_img_dsc_t anim_0 = {\n"
              "\tANIM_HEADER,\n"
              "\tsizeof(anim_0_map), /* data_size */\n"
              "\tanim_0_map, /* data */\n"
              "};\n");
}

// The header's fields by position, in LVGL's order for either byte order:
// 9 has magic, cf, flags, w, h, stride, reserved_2; 8 has cf, always_zero,
// reserved, w, h; a big-endian build declares them backwards.
TEST(LvglImage, HeadAndTailFrameTheImages) {
    // ANIM_HEADER is defined here and used by every descriptor lvglFrame writes, so the head must
    // come before the frames. The guard it opens stays open until lvglTail.
    EXPECT_EQ(lvglHead(lvglFile(9, true)),
              "/* anim: 10x1 frames as LVGL 9 I1 images, rule MHBH-LURD-M-N, written by Glyphex */\n"
              "#ifndef GLYPHEX_ANIM_H_E9CEDB9B\n#define GLYPHEX_ANIM_H_E9CEDB9B\n"
              "#if defined(LV_LVGL_H_INCLUDE_SIMPLE)\n#include \"lvgl.h\"\n#else\n"
              "#include \"lvgl/lvgl.h\"\n#endif\n"
              "#ifndef LV_ATTRIBUTE_MEM_ALIGN\n#define LV_ATTRIBUTE_MEM_ALIGN\n#endif\n"
              "#ifndef LV_ATTRIBUTE_IMG_ANIM\n#define LV_ATTRIBUTE_IMG_ANIM\n#endif\n"
              "#define ANIM_WIDTH 10u\n#define ANIM_HEIGHT 1u\n#define ANIM_FRAME_MS 40u\n"
              "/* The header of every frame, its fields by position as LVGL declares them. */\n"
              "#if LV_BIG_ENDIAN_SYSTEM\n"
              "#define ANIM_HEADER {0, 2, 1, 10, 0, LV_COLOR_FORMAT_I1, LV_IMAGE_HEADER_MAGIC}\n"
              "#else\n"
              "#define ANIM_HEADER {LV_IMAGE_HEADER_MAGIC, LV_COLOR_FORMAT_I1, 0, 10, 1, 2, 0}\n"
              "#endif\n");
    // Only the parts that depend on version and file kind are searched for here, not the whole
    // text.
    const std::string v8 = lvglHead(lvglFile(8, false));
    // Width 10 and height 1 differ, so swapped fields would show. Version 8 has no stride.
    EXPECT_NE(v8.find("#if LV_BIG_ENDIAN_SYSTEM\n#define ANIM_HEADER {1, 10, 0, 0, "
                      "LV_IMG_CF_INDEXED_1BIT}\n#else\n#define ANIM_HEADER "
                      "{LV_IMG_CF_INDEXED_1BIT, 0, 0, 10, 1}\n#endif\n"),
              std::string::npos)
        << v8;
    EXPECT_EQ(v8.find("#ifndef GLYPHEX_"), std::string::npos) << "a .c has no guard";
    // The table must name the descriptors lvglFrame gives frames 1 and 2, and the closing comment
    // must repeat the guard from the head.
    EXPECT_EQ(lvglTail(lvglFile(9, true), 2),
              "\nstatic const lv_image_dsc_t *const anim[] = {\n\t&anim_0,\n\t&anim_1,\n};\n"
              "#define ANIM_FRAME_COUNT 2u\n#endif /* GLYPHEX_ANIM_H_E9CEDB9B */\n");
}

}  // namespace
