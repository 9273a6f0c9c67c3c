/* clip: 16x8 frames, rule MHBV-LURD-L-N, written by Glyphex */
#ifndef GLYPHEX_CLIP_H
#define GLYPHEX_CLIP_H
#include <stdint.h>
#define CLIP_WIDTH 16u
#define CLIP_HEIGHT 8u
#define CLIP_FRAME_BYTES 16u
#define CLIP_FRAME_MS 100u
static const uint8_t clip[][CLIP_FRAME_BYTES] = {
	{ /* frame 1 */
		0x00, 0x3C, 0xFF, 0x10, 0x00, 0x3C, 0xFF, 0x10, 0x00, 0x3C, 0xFF, 0x10, 0x00, 0x3C, 0xFF, 0x10,
	},
};
#define CLIP_FRAME_COUNT 1u
#endif /* GLYPHEX_CLIP_H */
