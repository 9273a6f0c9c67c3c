// Byte arrays in decimal, hex and octal, plus a comment opener inside a string.
unsigned char a[] = {10, 99, 255, 0};
const char* s = "/* not a comment";
uint8_t b[4] = {0X1F, 0xff, 0x10u, 010};
// {1,2}
