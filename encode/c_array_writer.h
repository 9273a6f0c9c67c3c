#pragma once
// The texts of the named C forms (CArrayStyle): a head with the constants known
// at the start, one block per frame, and a tail that closes the array and
// states the frame count, which is known only then. Lines end in LF.
#include <cstddef>
#include <cstdint>
#include <string>

#include "encode/c_names.h"
#include "types/output_file.h"

std::string namedCHead(const OutputFile& file);
std::string namedCFrameBlock(const OutputFile& file, const uint8_t* bytes, size_t n,
                             uint32_t frameNumber);
std::string namedCTail(const OutputFile& file, uint32_t frameCount);

// A compressed stream as a named array: the head's constants, NAME_SIZE and
// NAME_FRAME_COUNT, and the bytes 16 to a line.
std::string namedCStream(const OutputFile& file, const uint8_t* bytes, size_t n,
                         uint32_t frameCount);
// The same in parts, for a stream written a piece at a time: the head of a
// stream of n bytes, its bytes in pieces of any multiple of 16 (the last of
// any size), and the tail.
std::string namedCStreamHead(const OutputFile& file, uint64_t n, uint32_t frameCount);
void appendCStreamLines(std::string& text, const uint8_t* bytes, size_t n);
std::string namedCStreamTail(const OutputFile& file);

// The prefix of the constants: the name in upper case.
std::string cConstantPrefix(const std::string& name);
// The include guard of the header file names its array and path.
std::string cHeaderGuardOf(const OutputFile& file);
// What the head comment says after the rule: which pixel a 1 bit is.
const char* cLitText(bool litOne);
// n bytes as "0xHH," sixteen to a line, each line starting with indent.
void appendCHexLines(std::string& text, const uint8_t* bytes, size_t n, const char* indent);
