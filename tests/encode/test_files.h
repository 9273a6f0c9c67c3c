#pragma once
// Scratch directories and whole-file reads and writes for the tests that write
// output files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/clip_fixture.h"

using ScratchDir = fixture::TempDir;
using fixture::readText;

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool canWriteDevFull() { return std::filesystem::exists("/dev/full"); }
