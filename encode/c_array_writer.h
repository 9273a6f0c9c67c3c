#pragma once
// The texts of the named C forms (CArrayStyle): a head with the constants known
// at the start, one block per frame, and a tail that closes the array and
// states the frame count, which is known only then. Lines end in LF.
#include <cstddef>
#include <cstdint>
#include <string>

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
// The include guard of a header whose array is name.
std::string cHeaderGuard(const std::string& name);
// n bytes as "0xHH," sixteen to a line, each line starting with indent.
void appendCHexLines(std::string& text, const uint8_t* bytes, size_t n, const char* indent);

// Whether name can name an array in C and C++ alike: an identifier of at most
// 63 characters, no keyword of either, none reserved for the implementation,
// none the written text uses itself.
bool isUsableCName(const std::string& name);
// Why name cannot be used, in a few words; empty when it can.
std::string cNameProblem(const std::string& name);

// A C identifier made from a file name's stem ("walk-01.h" -> "walk_01").
std::string cNameFromPath(const std::string& path);
