#pragma once
// What a run writes to, decided once when the run starts.
#include <string>

enum class DataFormat { Raw, CArray, NoData };

struct OutputFile {
    std::string path;  // UTF-8
    DataFormat format = DataFormat::Raw;
    bool append = false;  // keep what the file holds; otherwise it is emptied first
};
