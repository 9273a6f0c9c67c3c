// A conversion saved with --save-settings replays from the file alone to the
// same files, byte for byte, and ends the same way: the settings a run is
// made of all travel in the file. Fixed cases for the stream and the player,
// then a sweep of random option sets drawn from the settings schema's rows, so
// a new setting is covered the day its row is added.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "core/settings_schema.h"
#include "encode/modulo_rule.h"
#include "imaging/binarise.h"

#include "tests/cli/cli_fixture.h"

namespace clitest {
namespace {

namespace fs = std::filesystem;

// Every file under folder but the settings file, by its path inside it.
std::map<std::string, std::string> filesIn(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().filename() == "s.ini") continue;
        files[fs::relative(entry.path(), folder).string()] = fixture::readText(entry.path());
    }
    return files;
}

struct Replay {
    bool saved = false;  // the first run got as far as saving its settings
    Result first, second;
    std::map<std::string, std::string> firstFiles, secondFiles;
    std::string settings;
};

class SettingsRoundTrip : public CliTest {
protected:
    // Runs "convert CLIP options --save-settings s.ini" in a folder of its
    // own, then "convert --settings s.ini" from a copy of the file in
    // another; seed, when given, is laid in both folders first as `seedName`.
    Replay replay(const std::string& options, const std::string& seedName = "",
                  const std::string& seed = "") {
        const std::string root = dir.folder("replay" + std::to_string(count_++));
        const std::string a = root + "/a", b = root + "/b";
        fs::create_directories(a);
        fs::create_directories(b);
        if (!seedName.empty()) {
            std::ofstream(a + "/" + seedName, std::ios::binary) << seed;
            std::ofstream(b + "/" + seedName, std::ios::binary) << seed;
        }
        Replay r;
        r.first = cli("convert " + quote(clip) + " " + options + " --save-settings s.ini",
                      "cd " + quote(a) + " &&");
        r.saved = fs::exists(a + "/s.ini");
        if (!r.saved) return r;
        r.settings = fixture::readText(a + "/s.ini");
        fs::copy_file(a + "/s.ini", b + "/s.ini");
        r.second = cli("convert --settings s.ini", "cd " + quote(b) + " &&");
        r.firstFiles = filesIn(a);
        r.secondFiles = filesIn(b);
        return r;
    }

    // Whether the replay wrote what the first run wrote and ended alike.
    static ::testing::AssertionResult same(const Replay& r) {
        auto failure = [&r](const std::string& what) {
            return ::testing::AssertionFailure() << what << "\nfirst run: " << r.first.err
                                                 << "\nreplay: " << r.second.err << "\nsettings:\n"
                                                 << r.settings;
        };
        if (!r.saved) return failure("the first run saved no settings");
        if (r.first.status != r.second.status)
            return failure("exit " + std::to_string(r.first.status) + ", replayed " +
                           std::to_string(r.second.status));
        for (const auto& [name, bytes] : r.firstFiles) {
            const auto other = r.secondFiles.find(name);
            if (other == r.secondFiles.end()) return failure(name + " was not written again");
            if (other->second != bytes) return failure(name + " differs");
        }
        for (const auto& [name, bytes] : r.secondFiles)
            if (!r.firstFiles.count(name)) return failure(name + " was written only again");
        return ::testing::AssertionSuccess();
    }

    int count_ = 0;
};

TEST_F(SettingsRoundTrip, StreamsPlayersAndLimitsReplayFromTheirFile) {
    struct Case {
        const char* options;
        int status;
        const char* file;  // one of the files the run must write
    };
    const Case cases[] = {
        {"-o out.bin --size 32x16 --compress --key-every 3", 0, "out.bin"},
        {"-o out.h --size 32x16 --compress --no-decoder --name clip --progmem", 0, "out.h"},
        {"-o out.c --size 24x16 --compress", 0, "glyphex_stream.h"},
        // Over the limit: refused alike, nothing written either time.
        {"-o out.bin --size 64x32 --max-bytes 600", 2, nullptr},
        {"-o out.bin --size 64x32 --max-bytes 4K", 0, "out.bin"},
        {"--preset ssd1306-128x32 --player walk --player-address 0x3D", 0, "walk/walk.ino"},
        {"--preset sh1106-128x64 --player walk --name clip --key-every 5", 0, "walk/clip.h"},
        {"--preset ssd1306-128x32 --player walk --player-bus spi", 0, "walk/walk.ino"},
        {"--preset ssd1306-128x64 --player walk --board pro-micro", 0, "walk/walk.ino"},
        {"--preset ssd1306-128x32 --player walk --player-kind qmk --player-layout portrait", 0,
         "walk/glyphex_anim.c"},
        {"--preset ssd1306-128x64 --player walk --decode-budget 8", 0, "walk/frames.h"},
    };
    for (const Case& c : cases) {
        const Replay r = replay(c.options);
        EXPECT_TRUE(same(r)) << c.options;
        EXPECT_EQ(r.first.status, c.status) << c.options << "\n" << r.first.err;
        if (c.file)
            EXPECT_TRUE(r.firstFiles.count(c.file)) << c.options << ": no " << c.file;
        else
            EXPECT_TRUE(r.firstFiles.empty()) << c.options;
    }
}

// ---- The sweep ----

// One random option set, built key by key from the schema's rows.
struct Draw {
    std::map<std::string, std::string> options;  // "--size" -> "16x8"; "" for a flag
    std::string output = "out.bin";              // empty with --player
    std::string seedName, seed;                  // what an --append adds to

    std::string text() const {
        std::string t = output.empty() ? "" : "-o " + output;
        for (const auto& [option, value] : options)
            t += " " + option + (value.empty() ? "" : " " + quote(value));
        return t;
    }
};

class Drawer {
public:
    explicit Drawer(uint32_t seed) : rng_(seed) {}

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    double hundredths(double low, double high) {
        return between(int(low * 100), int(high * 100)) / 100.0;
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    template <class T>
    const T& pick(const std::vector<T>& from) {
        return from[static_cast<size_t>(between(0, int(from.size()) - 1))];
    }

    // A value a schema row takes as --KEY: within its range and step, or
    // one of its names; empty for a flag.
    std::string valueOf(const SettingRow& row) {
        switch (row.kind) {
            case SettingKind::Flag:
                return "";
            case SettingKind::Enum:
                return pick(row.names());
            case SettingKind::Number: {
                const SettingRange& spec = *row.range;
                if (spec.step == 1)
                    return std::to_string(between(int(spec.min), int(std::min(spec.max, 1e6))));
                char text[32];
                std::snprintf(text, sizeof text, "%.2f", hundredths(spec.min, spec.max));
                return text;
            }
            case SettingKind::Text:
            case SettingKind::Path:
                break;
        }
        return "";
    }

    std::mt19937 rng_;
};

const std::vector<std::string> kAlgorithms = [] {
    std::vector<std::string> names;
    for (int i = 0; i < algorithmCount(); ++i)
        names.emplace_back(algorithmOf(static_cast<BinariseAlgorithm>(i)).name);
    return names;
}();

std::string randomRule(Drawer& d) {
    const ModuloRule rule{
        static_cast<ScanMode>(d.between(0, 3)), static_cast<ScanDirection>(d.between(0, 3)),
        static_cast<BitOrder>(d.between(0, 1)), static_cast<PixelOrder>(d.between(0, 1))};
    return ruleCode(rule);
}

// The keys glyphex-cli shapes itself, each with how a random valid value
// is drawn; the rows it takes as --KEY are drawn from the row alone.
using Generator = void (*)(Drawer&, Draw&);
const std::map<std::string, Generator>& generators() {
    static const std::map<std::string, Generator> table = {
        {"source", [](Drawer&, Draw&) {}},  // every run names the clip
        {"output",
         [](Drawer& d, Draw& w) {
             w.output = d.pick(std::vector<std::string>{"a.bin", "b.c"});
         }},
        {"format",
         [](Drawer& d, Draw& w) {
             w.options["--format"] = d.pick(findSetting("format")->names());
             w.output = "out.dat";
         }},
        {"append",
         [](Drawer& d, Draw& w) {
             w.options["--append"] = "";
             w.output = d.chance(0.5) ? "out.bin" : "out.c";
         }},
        {"start", [](Drawer& d,
                     Draw& w) { w.options["--start"] = std::to_string(d.hundredths(0.01, 0.3)); }},
        {"end",
         [](Drawer& d, Draw& w) { w.options["--end"] = std::to_string(d.hundredths(0.32, 0.7)); }},
        {"source-rate",
         [](Drawer& d, Draw& w) {
             w.options["--source-rate"] = std::to_string(d.hundredths(10, 50));
         }},
        {"crop-enabled",
         [](Drawer& d, Draw& w) {
             const int x = d.between(0, 150), y = d.between(0, 110);
             w.options["--crop"] = std::to_string(x) + "," + std::to_string(y) + "," +
                                   std::to_string(d.between(1, 160 - x)) + "," +
                                   std::to_string(d.between(1, 120 - y));
         }},
        {"width",
         [](Drawer& d, Draw& w) {
             w.options["--size"] =
                 std::to_string(d.between(1, 48)) + "x" + std::to_string(d.between(1, 40));
         }},
        {"rate",
         [](Drawer& d, Draw& w) { w.options["--rate"] = std::to_string(d.hundredths(4, 30)); }},
        {"rule", [](Drawer& d, Draw& w) { w.options["--rule"] = randomRule(d); }},
        {"algorithm", [](Drawer& d, Draw& w) { w.options["--algorithm"] = d.pick(kAlgorithms); }},
        {"gray",
         [](Drawer&, Draw& w) {
             w.options["--gray"] = "?";
         }},  // in range once the algorithm is known
        {"threshold",
         [](Drawer& d, Draw& w) {
             w.options["--threshold"] = std::to_string(d.hundredths(1, 256));
         }},
        {"invert",
         [](Drawer& d, Draw& w) { w.options[d.chance(0.7) ? "--invert" : "--no-invert"] = ""; }},
        {"mark",
         [](Drawer& d, Draw& w) { w.options[d.chance(0.7) ? "--no-mark" : "--mark"] = ""; }},
        {"name", [](Drawer& d,
                    Draw& w) { w.options["--name"] = "clip_" + std::to_string(d.between(0, 99)); }},
        {"c-layout",
         [](Drawer& d, Draw& w) { w.options["--c-layout"] = d.chance(0.5) ? "frames" : "flat"; }},
        {"progmem", [](Drawer&, Draw& w) { w.options["--progmem"] = ""; }},
        {"lvgl", [](Drawer& d, Draw& w) { w.options["--lvgl"] = d.chance(0.5) ? "8" : "9"; }},
        {"compress", [](Drawer&, Draw& w) { w.options["--compress"] = ""; }},
        {"key-every",
         [](Drawer& d, Draw& w) { w.options["--key-every"] = std::to_string(d.between(1, 6)); }},
        {"decoder", [](Drawer&, Draw& w) { w.options["--no-decoder"] = ""; }},
        {"max-bytes",
         [](Drawer& d, Draw& w) {
             // Now and then small enough to refuse the run, both times.
             w.options["--max-bytes"] =
                 d.chance(0.3) ? "200" : std::to_string(d.between(4, 64)) + "K";
         }},
        {"player-panel",
         [](Drawer& d, Draw& w) {
             w.options["--preset"] = d.pick(std::vector<std::string>{
                 "ssd1306-128x64", "ssd1306-128x32", "sh1106-128x32", "ssd1309-128x64"});
             w.options["--player"] = "player";
         }},
        {"player-address",
         [](Drawer& d, Draw& w) {
             w.options["--player-address"] = std::to_string(d.between(8, 0x77));
         }},
        {"decode-budget",
         [](Drawer& d, Draw& w) {
             w.options["--decode-budget"] = std::to_string(d.between(0, 40));
         }},
    };
    return table;
}

// Two keys of one option: --crop, --size.
const std::map<std::string, std::string> kSameOption = {{"crop", "crop-enabled"},
                                                        {"height", "width"}};

// The options a generator wrote for key, as far as a later fix may drop them.
bool has(const Draw& w, const char* option) { return w.options.count(option) > 0; }

// Holds the draw to what the command line accepts together, keeping what the
// key under test asked for; the other keys give way.
void makeConsistent(Drawer& d, Draw& w, const std::string& key) {
    auto drop = [&w](std::initializer_list<const char*> options) {
        for (const char* o : options) w.options.erase(o);
    };
    // The board is an Arduino sketch's.
    if (has(w, "--board")) {
        if (key == "board") {
            if (!has(w, "--player")) generators().at("player-panel")(d, w);
            drop({"--player-kind", "--player-layout"});
        } else if (!has(w, "--player") ||
                   (has(w, "--player-kind") && w.options["--player-kind"] == "qmk") ||
                   has(w, "--player-layout")) {
            drop({"--board"});
        }
    }
    // The layout is a QMK module's.
    if (has(w, "--player-layout")) {
        if (key == "player-layout")
            w.options["--player-kind"] = "qmk";
        else if (!has(w, "--player-kind") || w.options["--player-kind"] != "qmk")
            drop({"--player-layout"});
    }
    // The bus and the kind: with a player of an SSD1306; SPI needs no
    // address, nor QMK, whose driver picks its own bus.
    const bool spi = has(w, "--player-bus") && w.options["--player-bus"] == "spi";
    const bool qmk = has(w, "--player-kind") && w.options["--player-kind"] == "qmk";
    if (spi || qmk) {
        if (key == "player-bus" || key == "player-kind" || key == "player-layout") {
            if (!has(w, "--player")) generators().at("player-panel")(d, w);
            w.options["--preset"] = d.chance(0.5) ? "ssd1306-128x64" : "ssd1306-128x32";
            drop({"--player-address"});
            drop({key == "player-bus" ? "--player-kind" : "--player-bus"});
            if (key == "player-bus") drop({"--player-layout"});
        } else {
            drop({"--player-bus", "--player-kind", "--player-layout"});
        }
    }
    const bool player = has(w, "--player");
    for (const char* option : {"--player-address", "--decode-budget"}) {
        if (has(w, option) && !player) {
            if (key == option + 2) {
                generators().at("player-panel")(d, w);
            } else {
                drop({option});
            }
        }
    }
    if (has(w, "--player")) {
        if (key == "player-panel" || key == "player-address" || key == "player-bus" ||
            key == "player-kind" || key == "player-layout" || key == "board" ||
            key == "decode-budget") {
            drop({"--rule", "--size", "--invert", "--no-invert", "--format", "--append", "--lvgl",
                  "--c-layout"});
        }
        if (has(w, "--rule") || has(w, "--size") || has(w, "--invert") || has(w, "--no-invert") ||
            has(w, "--format") || has(w, "--append") || has(w, "--lvgl") || has(w, "--c-layout") ||
            key == "output") {
            drop({"--player", "--player-address", "--decode-budget", "--preset"});
        } else {
            w.output.clear();
        }
    }
    const bool playing = has(w, "--player");
    const bool streamFamily =
        has(w, "--compress") || has(w, "--key-every") || has(w, "--no-decoder");
    // LVGL's images are plain C text in their own rule; a stream is not.
    if (has(w, "--lvgl")) {
        if (key == "lvgl") {
            drop({"--compress", "--key-every", "--no-decoder", "--player", "--player-address", "--decode-budget",
                  "--preset"});
            w.options["--rule"] = "MHBH-LURD-M-N";
        } else if (streamFamily || playing || key == "rule") {
            drop({"--lvgl"});
        } else {
            w.options["--rule"] = "MHBH-LURD-M-N";
        }
    }
    if ((has(w, "--key-every") || has(w, "--no-decoder")) && !playing) w.options["--compress"] = "";
    if (has(w, "--compress") && has(w, "--c-layout")) w.options["--c-layout"] = "flat";
    // An append adds to raw frames or C text that are there already.
    if (has(w, "--append") && (has(w, "--compress") || playing || has(w, "--format"))) {
        if (key == "append") {
            drop({"--compress", "--key-every", "--no-decoder", "--player", "--player-address", "--decode-budget",
                  "--preset", "--format"});
            if (w.output.empty() || w.output == "out.dat") w.output = "out.bin";
        } else {
            drop({"--append"});
        }
    }
    const bool cOptions = has(w, "--name") || has(w, "--c-layout") || has(w, "--progmem") ||
                          has(w, "--lvgl") || has(w, "--no-decoder");
    if (!has(w, "--player")) {
        if (has(w, "--format")) {
            std::string& format = w.options["--format"];
            if (cOptions) format = d.chance(0.5) ? "c" : "h";
            if (has(w, "--compress") && format != "c" && format != "h") format = "bin";
            if (has(w, "--append") && format != "c") format = "bin";
        } else if (cOptions) {
            w.output = d.chance(0.5) ? "out.c" : "out.h";
        } else if (key != "output" && !has(w, "--append") && !has(w, "--compress") &&
                   d.chance(0.3)) {
            // Now and then pictures, a file a frame.
            w.output = d.chance(0.5) ? "out.bmp" : "out.xbm";
        }
    }
    // The gray level's range is its algorithm's; the hold band needs an
    // algorithm that holds, and those take no gray level.
    const auto info = [](const std::string& name) { return algorithmOf(*algorithmNamed(name)); };
    const auto algorithmsWhere = [&](bool (*fits)(const Algorithm&)) {
        std::vector<std::string> names;
        for (const std::string& name : kAlgorithms)
            if (fits(info(name))) names.push_back(name);
        return names;
    };
    if (has(w, "--gray") && has(w, "--hold") && w.options["--hold"] != "0") {
        if (key == "hold")
            drop({"--gray"});
        else
            w.options["--hold"] = "0";
    }
    std::string algorithm = has(w, "--algorithm") ? w.options["--algorithm"] : "four-direction";
    if (has(w, "--hold") && w.options["--hold"] != "0" && !info(algorithm).holds) {
        if (key == "algorithm")
            w.options["--hold"] = "0";
        else
            algorithm = d.pick(algorithmsWhere([](const Algorithm& a) { return a.holds; }));
    }
    if (has(w, "--gray") && info(algorithm).grayScale == 0) {
        if (key == "algorithm")
            drop({"--gray"});
        else
            algorithm =
                d.pick(algorithmsWhere([](const Algorithm& a) { return a.grayScale != 0; }));
    }
    if (has(w, "--gray")) {
        const double scale = info(algorithm).grayScale;
        char text[32];
        std::snprintf(text, sizeof text, "%.2f",
                      d.hundredths(1 / scale / 10 + 0.01, 1600 / scale / 10));
        w.options["--gray"] = text;
    }
    if (has(w, "--algorithm") || algorithm != "four-direction")
        w.options["--algorithm"] = algorithm;
    if (has(w, "--append") && !w.output.empty()) {
        // What is there already: C text that ends as ours does, or whole frames.
        w.seedName = w.output;
        if (w.output.ends_with(".c") || w.output.ends_with(".h")) {
            w.seed = "const unsigned char earlier[] = {\r\n\t0x5A,\r\n};";
        } else {
            unsigned width = 128, height = 64;
            if (has(w, "--size"))
                std::sscanf(w.options["--size"].c_str(), "%ux%u", &width, &height);
            ModuloRule rule;
            parseRuleCodeAnyCase(has(w, "--rule") ? w.options["--rule"] : "MHBH-LURD-L-N", rule);
            w.seed.assign(2 * packedSize(width, height, rule.scanMode), '\x5A');
        }
    }
}

TEST_F(SettingsRoundTrip, RandomSettingsReplayFromTheirFileForEveryKey) {
    const char* fromEnv = std::getenv("GLYPHEX_SWEEP_SEED");
    const uint32_t seed =
        fromEnv ? static_cast<uint32_t>(std::strtoul(fromEnv, nullptr, 10)) : 20261215;
    Drawer d(seed);
    // Every key of the schema that the command line takes can be drawn.
    std::vector<std::string> keys;
    for (const SettingRow& row : settingsSchema()) {
        if (!row.cli.option && !row.cli.off) continue;  // the window's alone
        // Drawn from the row alone: "--KEY VALUE" (or "--KEY" for a flag).
        const bool byRow = row.cli.option && !row.cli.split &&
                           std::string(row.cli.option) == std::string("--") + row.key &&
                           (row.kind != SettingKind::Number || row.range.has_value());
        const bool known = generators().count(row.key) || kSameOption.count(row.key);
        if (!byRow && !known) {
            ADD_FAILURE() << "no way to draw a value for the settings key " << row.key;
            continue;
        }
        keys.emplace_back(row.key);
    }
    const auto draw = [&d](const std::string& key, Draw& w) {
        const std::string& as = kSameOption.count(key) ? kSameOption.at(key) : key;
        if (const auto g = generators().find(as); g != generators().end()) {
            g->second(d, w);
            return;
        }
        const SettingRow& row = *findSetting(as);
        w.options[std::string("--") + row.key] = d.valueOf(row);
    };

    int refused = 0;
    for (const std::string& key : keys) {
        bool drawn = false;
        // A draw the command line refuses outright proves nothing; another try.
        for (int attempt = 0; attempt < 4 && !drawn; ++attempt) {
            Draw w;
            for (const std::string& other : keys)
                if (other != key && d.chance(0.2)) draw(other, w);
            draw(key, w);
            makeConsistent(d, w, key);
            const Replay r = replay(w.text(), w.seedName, w.seed);
            if (!r.saved) {
                ++refused;
                continue;
            }
            drawn = true;
            EXPECT_TRUE(same(r)) << key << ": convert CLIP " << w.text() << " (seed " << seed
                                 << ")";
        }
        EXPECT_TRUE(drawn) << "no valid run drawn for the settings key " << key << " (seed " << seed
                           << ")";
    }
    // The draws are meant to be valid: many refusals mean the sweep tests little.
    EXPECT_LT(refused, int(keys.size()) / 4) << "seed " << seed;
}

}  // namespace
}  // namespace clitest
