#pragma once
// The frame mark as a picture, and the scrambled words stampMark reads. The
// words are derived from the picture at compile time, so the two cannot drift.
#include <array>
#include <cstdint>

#include "imaging/frame_mark.h"

// One character per cell, top row first:
//   '#' code 0, written dark        '.' code 1, written light
//   ' ' code 2, the image shows     ':' code 3, the image shows (box corners)
inline constexpr const char* kMarkPicture[kMarkHeight] = {
    ":........................................:            ",
    "...###...#..............#.................            ",
    "..#......#..#..#..###...###....##...#..#..            ",
    "..#..##..#..#..#..#..#..#..#..####...##...            ",
    "..#...#..#..#..#..#..#..#..#..#......##...            ",
    "...###...#...###..###...#..#...###..#..#..            ",
    "...............#..#.......................            ",
    ":............##...#......................:            ",
};

inline constexpr int kMarkCells = kMarkWidth * kMarkHeight;
inline constexpr int kMarkCodesPerWord = 16;
inline constexpr int kMarkWordCount = kMarkCells / kMarkCodesPerWord;
static_assert(kMarkCells % kMarkCodesPerWord == 0);

// Every stored word is XORed with this before its codes are taken.
inline constexpr uint32_t kMarkScramble = 0xA5C3691Eu;

// Code of a picture character; -1 for a character that is not one of the four.
constexpr int markCodeOf(char c) {
    switch (c) {
        case '#':
            return 0;
        case '.':
            return 1;
        case ' ':
            return 2;
        case ':':
            return 3;
        default:
            return -1;
    }
}

constexpr bool markPictureIsWellFormed() {
    for (const char* row : kMarkPicture) {
        int n = 0;
        for (; row[n] != '\0'; ++n)
            if (markCodeOf(row[n]) < 0) return false;
        if (n != kMarkWidth) return false;
    }
    return true;
}
static_assert(markPictureIsWellFormed(), "the mark picture must be 8 rows of 54 known cells");

// Cell i (row by row, 54 to a row) goes to word i / 16, bits 2 * (i % 16) and up.
constexpr std::array<uint32_t, kMarkWordCount> packMarkPicture() {
    std::array<uint32_t, kMarkWordCount> words{};
    for (int i = 0; i < kMarkCells; ++i) {
        const auto code =
            static_cast<uint32_t>(markCodeOf(kMarkPicture[i / kMarkWidth][i % kMarkWidth]));
        words[i / kMarkCodesPerWord] |= code << (2 * (i % kMarkCodesPerWord));
    }
    for (auto& w : words) w ^= kMarkScramble;
    return words;
}

inline constexpr std::array<uint32_t, kMarkWordCount> kMarkWords = packMarkPicture();
