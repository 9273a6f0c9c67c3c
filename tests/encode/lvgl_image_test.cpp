// LVGL's image text, to the byte: the palette before the pixels and the
// descriptor fields LVGL 8 and 9 declare.
#include "encode/lvgl_image.h"

#include <gtest/gtest.h>

namespace {

// Ten pixels at one bit each need two bytes, so the frame size of 2 follows from the width and
// must change with it.
OutputFile lvglFile(int version, bool header) {
    OutputFile file;
    file.format = DataFormat::CArray;
    file.cArray.name = "anim";
    file.cArray.lvgl = version;
    file.cArray.header = header;
    file.frameWidth = 10;
    file.frameHeight = 1;
    file.frameBytes = 2;
    file.frameMs = 40;
    file.ruleCode = kLvglRuleCode;
    return file;
}

TEST(LvglImage, EveryFrameAPaletteAndADescriptor) {
    // Highest bit first, these are the pixels 10100101 11; the low six bits of 0xC0 are padding. A
    // set bit picks palette index 1, black.
    const uint8_t bytes[] = {0xA5, 0xC0};
    // The last argument counts frames from 1 while the names count from 0, so frame 3 becomes
    // anim_2. The map holds two palette entries of four bytes and then the pixels, so its sizeof
    // is 10, not the frame's 2 bytes.
    EXPECT_EQ(lvglFrame(lvglFile(9, false), bytes, 2, 3),
              "\nconst uint8_t anim_2_map[] = {\n"
              "\t0xFF, 0xFF, 0xFF, 0xFF, /* index 0: white */\n"
              "\t0x00, 0x00, 0x00, 0xFF, /* index 1: black */\n"
              "\t0xA5, 0xC0,\n"
              "};\n"
              "const lv_image_dsc_t anim_2 = {\n"
              "\t.header.magic = LV_IMAGE_HEADER_MAGIC,\n"
              "\t.header.cf = LV_COLOR_FORMAT_I1,\n"
              "\t.header.flags = 0,\n"
              "\t.header.w = 10,\n"
              "\t.header.h = 1,\n"
              "\t.header.stride = 2,\n"
              "\t.data_size = sizeof(anim_2_map),\n"
              "\t.data = anim_2_map,\n"
              "};\n");
    // LVGL 8 has no stride or magic; in a header every array is the includer's own.
    EXPECT_EQ(lvglFrame(lvglFile(8, true), bytes, 2, 1),
              "\nstatic const uint8_t anim_0_map[] = {\n"
              "\t0xFF, 0xFF, 0xFF, 0xFF, /* index 0: white */\n"
              "\t0x00, 0x00, 0x00, 0xFF, /* index 1: black */\n"
              "\t0xA5, 0xC0,\n"
              "};\n"
              "static const lv_img_dsc_t anim_0 = {\n"
              "\t.header.cf = LV_IMG_CF_INDEXED_1BIT,\n"
              "\t.header.always_zero = 0,\n"
              "\t.header.reserved = 0,\n"
              "\t.header.w = 10,\n"
              "\t.header.h = 1,\n"
              "\t.data_size = sizeof(anim_0_map),\n"
              "\t.data = anim_0_map,\n"
              "};\n");
}

// Head and tail work as a pair around the frames: the head opens the include guard and brings in
// the LVGL types the descriptors need, and the tail closes the guard.
TEST(LvglImage, HeadAndTailFrameTheImages) {
    EXPECT_EQ(lvglHead(lvglFile(9, true)),
              "/* anim: 10x1 frames as LVGL 9 I1 images, rule MHBH-LURD-M-N, written by Glyphex */\n"
              "#ifndef GLYPHEX_ANIM_H\n#define GLYPHEX_ANIM_H\n"
              "#if defined(LV_LVGL_H_INCLUDE_SIMPLE)\n#include \"lvgl.h\"\n#else\n"
              "#include \"lvgl/lvgl.h\"\n#endif\n"
              "#define ANIM_WIDTH 10u\n#define ANIM_HEIGHT 1u\n#define ANIM_FRAME_MS 40u\n");
    // The tail has to come after the frames because it takes the address of each descriptor. Its
    // count of 2 yields anim_0 and anim_1, the same numbering lvglFrame uses, and also the frame
    // count, which the head is not given.
    EXPECT_EQ(lvglTail(lvglFile(9, true), 2),
              "\nstatic const lv_image_dsc_t *const anim[] = {\n\t&anim_0,\n\t&anim_1,\n};\n"
              "#define ANIM_FRAME_COUNT 2u\n#endif /* GLYPHEX_ANIM_H */\n");
}

}  // namespace
