#define X_WIDTH 8u
/* x: 8x1 frames, rule MHBH-LURD-L-N */
const unsigned char x[] = {0x01, 0x02,
/* never closed