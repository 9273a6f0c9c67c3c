#pragma once
// Runs the built glyphex-cli through the shell, in a scratch folder with a
// numbered 12-frame, 25 fps clip.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/clip_fixture.h"

namespace clitest {

struct Result {
    int status;
    std::string out, err;
};

inline std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixture::writeNumberedClip(clip, 12, 25)); }

    // wrapper: a command that runs the program, such as "timeout 60".
    Result cli(const std::string& args, const std::string& wrapper = "") {
        const std::string out = dir.file("stdout"), err = dir.file("stderr");
        const std::string command = wrapper + " " + std::string(GLYPHEX_CLI_PATH) + " " + args +
                                    " >" + out + " 2>" + err + " </dev/null";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, fixture::readText(out),
                fixture::readText(err)};
    }

    fixture::TempDir dir;
    std::string clip = dir.file("clip.avi");
};

}  // namespace clitest
