#pragma once
// The texts of the plain C array LCDData: its head, one block per frame, its
// tail. Lines end in CR LF.
#include <cstddef>
#include <cstdint>
#include <string>

// "const unsigned char LCDData[] = {" CR LF TAB: 36 bytes.
inline constexpr char kPlainCHead[] = "const unsigned char LCDData[] = {\r\n\t";
// CR LF "};", with no line break after it: 4 bytes.
inline constexpr char kPlainCTail[] = "\r\n};";

// The text of one C frame block: the label and the byte texts.
std::string cFrameBlock(const uint8_t* bytes, size_t n, uint32_t frameNumber);
