/* Just enough of LVGL 8's and 9's headers for written images to compile as C
 * and C++ on any compiler: the descriptor fields in the order LVGL declares
 * them on either byte order, the colour formats and the attributes. */
#ifndef GLYPHEX_TEST_LVGL_STUB_H
#define GLYPHEX_TEST_LVGL_STUB_H
#include <stddef.h>
#include <stdint.h>
#ifndef LV_BIG_ENDIAN_SYSTEM
#define LV_BIG_ENDIAN_SYSTEM 0
#endif
#define LV_ATTRIBUTE_LARGE_CONST
#define LV_IMAGE_HEADER_MAGIC (0x19)
typedef enum { LV_COLOR_FORMAT_I1 = 0x07 } lv_color_format_t;
#if LV_BIG_ENDIAN_SYSTEM
typedef struct {
    uint32_t reserved_2 : 16; uint32_t stride : 16; uint32_t h : 16; uint32_t w : 16;
    uint32_t flags : 16; uint32_t cf : 8; uint32_t magic : 8;
} lv_image_header_t;
#else
typedef struct {
    uint32_t magic : 8; uint32_t cf : 8; uint32_t flags : 16;
    uint32_t w : 16; uint32_t h : 16; uint32_t stride : 16; uint32_t reserved_2 : 16;
} lv_image_header_t;
#endif
typedef struct {
    lv_image_header_t header; uint32_t data_size; const uint8_t *data; const void *reserved;
} lv_image_dsc_t;
enum { LV_IMG_CF_INDEXED_1BIT = 7 };
#if LV_BIG_ENDIAN_SYSTEM
typedef struct {
    uint32_t h : 11; uint32_t w : 11; uint32_t reserved : 2; uint32_t always_zero : 3; uint32_t cf : 5;
} lv_img_header_t;
#else
typedef struct {
    uint32_t cf : 5; uint32_t always_zero : 3; uint32_t reserved : 2; uint32_t w : 11; uint32_t h : 11;
} lv_img_header_t;
#endif
typedef struct { lv_img_header_t header; uint32_t data_size; const uint8_t *data; } lv_img_dsc_t;
#endif
