// Reading data back for view: only regular files up to the limit are read.
#include "core/panel_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "tests/support/clip_fixture.h"

namespace {

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(PanelData, ReadsRegularFilesUpToTheLimit) {
    fixture::TempDir dir;
    writeBytes(dir.file("frames.bin"), std::string("\x01\x02\xFF", 3));
    writeBytes(dir.file("frames.c"), "const uint8_t clip[] = {0x01, 2, 030};\n");
    const std::string large = dir.file("large.bin");
    writeBytes(large, "");
    std::filesystem::resize_file(large, kPanelDataLimit + 1);  // sparse: no disk is used
    struct Case {
        std::string path;
        PanelDataError error;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {dir.file("frames.bin"), PanelDataError::None, {1, 2, 255}},
        {dir.file("frames.c"), PanelDataError::None, {1, 2, 24}},
        {dir.file("missing.bin"), PanelDataError::Unreadable, {}},
        {dir.folder("folder.bin"), PanelDataError::NotAFile, {}},
        {"/dev/null", PanelDataError::NotAFile, {}},
        {large, PanelDataError::TooLarge, {}},
    };
    for (const Case& c : cases) {
        PanelData data;
        EXPECT_EQ(readPanelData(c.path, {}, data), c.error) << c.path;
        if (c.error == PanelDataError::None) {
            EXPECT_EQ(data.bytes, c.bytes) << c.path;
        }
    }
}

}  // namespace
