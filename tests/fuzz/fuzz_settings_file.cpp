// The settings file reader over fuzzed text: it refuses or takes a file, and
// never writes outside the record.
#include "core/settings_file.h"
#include "core/settings_levels.h"
#include "tests/fuzz/mutation_loop.h"

int main(int argc, char** argv) {
    return fuzz::run(argc, argv, [](const std::string& text) {
        WindowSettings s;
        selectAlgorithm(s);
        s.sourceWidth = 640;
        s.sourceHeight = 480;
        s.probedRate = 25;
        s.frameCount = 250;
        std::vector<std::string> keys;
        if (applySettingsFileText(text, s, &keys).error == SettingsFileError::None) {
            // What was taken writes and reads back.
            WindowSettings again = s;
            applySettingsFileText(settingsFileText(s), again);
        }
    });
}
