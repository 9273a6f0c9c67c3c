// A run never changes a file it reads: every kind of output, with its output
// and each file it writes beside it aimed at each file the run reads
// (directly, through a symbolic link, through a hard link), leaves every
// input with its bytes and its time.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_fixture.h"
#include "tests/support/clip_fixture.h"

namespace fs = std::filesystem;

namespace {

using clitest::quote;

// A run: its command with ${NAME} for the paths it takes, the inputs it reads
// (a name, or a path that no name stands for) and the files it writes.
struct Kind {
    // Opens each failure message of this kind, as in "raw, out/o.bin directly at SRC: ".
    const char* what;
    // Runs from a trial's own root, so the in/ and out/ paths in it are relative to that folder;
    // tryOne puts a shell-quoted path in place of each ${NAME}.
    std::string command;
    std::vector<std::string> inputs;  // ${NAME}s, or in/ paths a pattern reads
    std::vector<std::string> slots;   // ${NAME}s, or out/ paths it writes beside them
};

// Where each name lies when nothing is aimed at it, and the prepared file an
// input is a copy of.
const std::map<std::string, std::string> kDefaults = {
    {"SRC", "in/clip.avi"},  {"SET", "in/s.ini"},     {"FED", "in/fed.avi"},
    {"STREAM", "in/ss.bin"}, {"DATA", "in/data.bin"}, {"SAVE", "out/saved.ini"},
    {"BIN", "out/o.bin"},    {"C", "out/o.c"},        {"H", "out/o.h"},
    {"BMP", "out/o.bmp"},    {"XBM", "out/o.xbm"},    {"SBIN", "out/s.bin"},
    {"SH", "out/s.h"},       {"RAW", "out/raw.bin"},  {"GIF", "out/v.gif"},
    {"PNG", "out/v.png"},
};
// The keys are the names that kinds lists as inputs. An input name needs an entry both here and in
// kDefaults: tryOne looks it up with at(), which throws for a missing key, and an exception that
// leaves a worker thread ends the whole test program.
const std::map<std::string, std::string> kMasters = {
    {"SRC", "clip.avi"},  {"SET", "s.ini"},     {"FED", "clip.avi"},
    {"STREAM", "ss.bin"}, {"DATA", "data.bin"},
};

std::vector<Kind> kinds() {
    // Reads one settings file and saves another in the same run, so that SAVE can be aimed at SET
    // as well as at the clip.
    const std::string convert =
        "convert ${SRC} --size 16x8 --settings ${SET} --save-settings ${SAVE}";
    const std::vector<std::string> read = {"SRC", "SET"};
    const std::string seq = "convert in/p_%04d.bmp --size 16x8 --save-settings ${SAVE}";
    // Given as paths, not names, because the pattern finds each picture by its number; moving one
    // to a slot would take it out of the sequence.
    const std::vector<std::string> pictures = {"in/p_0001.bmp", "in/p_0002.bmp", "in/p_0003.bmp",
                                               "in/p_0004.bmp"};
    return {
        {"raw", convert + " -o ${BIN}", read, {"BIN", "SAVE"}},
        {"C text", convert + " -o ${C}", read, {"C", "SAVE"}},
        {"a header", convert + " -o ${H}", read, {"H", "SAVE"}},
        {"BMP pictures",
         convert + " -o ${BMP}",
         read,
         {"out/o_0001.bmp", "out/o_0002.bmp", "SAVE"}},
        {"XBM pictures",
         convert + " -o ${XBM}",
         read,
         {"out/o_0001.xbm", "out/o_0003.xbm", "SAVE"}},
        {"a raw stream", convert + " -o ${SBIN} --compress", read, {"SBIN", "SAVE"}},
        {"a stream header",
         convert + " -o ${SH} --compress",
         read,
         {"SH", "out/glyphex_stream.h", "SAVE"}},
        {"a player",
         "convert ${SRC} --preset ssd1306-128x64 --player out/P --save-settings ${SAVE}",
         {"SRC"},
         {"out/P/frames.h", "out/P/glyphex_stream.h", "out/P/P.ino", "SAVE"}},
        {"a sequence to raw", seq + " -o ${BIN}", pictures, {"BIN", "SAVE"}},
        {"a sequence to pictures",
         seq + " -o ${BMP}",
         pictures,
         {"out/o_0001.bmp", "out/o_0004.bmp"}},
        {"standard input",
         "convert - --size 16x8 -o ${BIN} --format bin <${FED}",
         {"FED"},
         {"BIN"}},
        {"unpack", "unpack ${STREAM} -o ${RAW}", {"STREAM"}, {"RAW"}},
        {"view's GIF", "view ${DATA} -o ${GIF} --size 16x8", {"DATA"}, {"GIF"}},
        {"view's sheet", "view ${DATA} -o ${PNG} --size 16x8", {"DATA"}, {"PNG"}},
        {"view's pictures",
         "view ${DATA} -o out/e.png --each --size 16x8",
         {"DATA"},
         {"out/e_0001.png", "out/e_0002.png"}},
    };
}

// Directly puts the input itself at the slot's path and tells the command to read it there. With
// the two links the input stays in its place and the slot's path leads to it.
enum class Aim { Directly, SymbolicLink, HardLink };
const char* aimText(Aim aim) {
    return aim == Aim::Directly       ? "directly"
           : aim == Aim::SymbolicLink ? "by a link"
                                      : "by a hard link";
}

bool isName(const std::string& s) { return kDefaults.count(s) > 0; }

// Equality compares all three fields, so an input replaced by a link to the same bytes still
// counts as changed.
struct Snapshot {
    std::string bytes;
    long long mtime;
    bool regular;
    bool operator==(const Snapshot&) const = default;
};
// Uses lstat to look at the entry itself and not at what a link leads to. If the entry is gone, st
// stays zeroed and regular is false, which differs from the regular file seen before the run.
Snapshot snap(const std::string& path) {
    struct stat st {};
    const bool there = ::lstat(path.c_str(), &st) == 0;
    return {fixture::readText(path), st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
            there && S_ISREG(st.st_mode)};
}

// Prepares one set of masters and gives each trial copies of them, so no trial can spoil another's
// inputs.
class InputsProperty : public ::testing::Test {
protected:
    // The program makes its own inputs here: settings, a compressed stream, raw frames and
    // pictures. An ASSERT that fails in SetUp keeps the test body from running on incomplete
    // masters.
    void SetUp() override {
        ASSERT_TRUE(fixture::writeNumberedClip(masters.file("clip.avi"), 12, 25));
        const std::string cli = std::string(GLYPHEX_CLI_PATH) + " ";
        const std::string at = "cd " + quote(masters.root()) + " && ";
        for (const std::string& step :
             {cli + "convert clip.avi -o x.bin --size 16x8 --save-settings s.ini -q",
              cli + "convert clip.avi -o ss.bin --size 16x8 --compress -q",
              cli + "convert clip.avi -o data.bin --size 16x8 -q",
              cli + "convert clip.avi -o p.bmp --size 16x8 --rate 5 -q"})
            ASSERT_EQ(std::system(("sh -c " + quote(at + step)).c_str()), 0) << step;
        // The last picture that kinds reads; a missing one would otherwise surface as an exception
        // from copy_file in a worker thread.
        ASSERT_TRUE(fs::exists(masters.file("p_0004.bmp")));
    }

    // Runs kind with slot aimed at input; what went wrong, or nothing.
    std::string tryOne(const Kind& kind, const std::string& slot, const std::string& input, Aim aim,
                       const std::string& root) {
        std::map<std::string, std::string> paths = kDefaults;
        const std::string slotPath = isName(slot) ? kDefaults.at(slot) : slot;
        fs::create_directories(root + "/in");
        // The program may not have made the slot's folder yet when a file or link is put there,
        // such as out/P for out/P/frames.h.
        fs::create_directories(fs::path(root + "/" + slotPath).parent_path());
        // Every input in its place, the one aimed at directly at the slot.
        std::vector<std::string> inputs;
        for (const std::string& in : kind.inputs) {
            std::string place = isName(in) ? kDefaults.at(in) : in;
            // Aiming SAVE directly at SRC copies the clip to out/saved.ini and sends ${SRC} there
            // too, so the command reads and saves one path.
            if (in == input && aim == Aim::Directly) {
                place = slotPath;
                paths[in] = slotPath;
                if (isName(slot)) paths[slot] = slotPath;
            }
            const std::string master =
                isName(in) ? kMasters.at(in) : fs::path(in).filename().string();
            fs::copy_file(masters.file(master), root + "/" + place,
                          fs::copy_options::overwrite_existing);
            inputs.push_back(root + "/" + place);
        }
        // Links come after the copies because a hard link needs an existing file. The target
        // carries the whole root, since a relative symbolic link would be resolved from the link's
        // own folder.
        if (aim != Aim::Directly) {
            const std::string target = root + "/" + (isName(input) ? kDefaults.at(input) : input);
            const std::string link = root + "/" + slotPath;
            if (aim == Aim::SymbolicLink)
                fs::create_symlink(target, link);
            else
                fs::create_hard_link(target, link);
        }
        // Taken after all the setup, so that only the run can make a difference. The paths are
        // those of the inputs themselves, not of the links.
        std::map<std::string, Snapshot> before;
        for (const std::string& in : inputs) before[in] = snap(in);

        std::string command = kind.command;
        // The 3 counts the characters "${" and "}": for SRC, six characters are replaced by
        // 'in/clip.avi' with its quotes. The search starts over until the placeholder is gone, so
        // a path must not contain its own placeholder.
        for (const auto& [name, path] : paths)
            for (size_t at; (at = command.find("${" + name + "}")) != std::string::npos;)
                command.replace(at, name.size() + 3, quote(path));
        const std::string shell = "cd " + quote(root) + " && timeout 60 " + GLYPHEX_CLI_PATH + " " +
                                  command + " >/dev/null 2>" + quote(root + "/err");
        const int raw = std::system(("sh -c " + quote(shell)).c_str());
        const std::string label =
            std::string(kind.what) + ", " + slotPath + " " + aimText(aim) + " at " + input + ": ";
        std::string wrong;
        // Leaving the inputs alone is not enough: the run must also end with a non-zero status, so
        // a success counts as a failure here.
        if (WIFEXITED(raw) && WEXITSTATUS(raw) == 0) wrong += label + "not refused\n";
        for (const std::string& in : inputs)
            if (!(snap(in) == before[in])) wrong += label + in + " changed\n";
        if (!wrong.empty()) wrong += "  " + fixture::readText(root + "/err");
        return wrong;
    }

    fixture::TempDir masters;
    fixture::TempDir runs;
};

TEST_F(InputsProperty, NoRunChangesAFileItReads) {
    struct Trial {
        // Points into all, which therefore has to outlive the trials and stay unchanged.
        const Kind* kind;
        std::string slot, input;
        Aim aim;
    };
    const std::vector<Kind> all = kinds();
    std::vector<Trial> trials;
    // The raw kind alone gives 12 trials: two slots, two inputs and three aims.
    for (const Kind& kind : all)
        for (const std::string& slot : kind.slots)
            for (const std::string& input : kind.inputs)
                for (const Aim aim : {Aim::Directly, Aim::SymbolicLink, Aim::HardLink})
                    // A picture of a sequence stands where its number puts it.
                    if (isName(input) || aim != Aim::Directly)
                        trials.push_back({&kind, slot, input, aim});

    // Hands out the work: next++ returns the old value, so each index goes to one worker, and a
    // worker stops at the first index past the end.
    std::atomic<size_t> next{0};
    std::mutex lock;
    std::string failures;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < trials.size();) {
                const Trial& t = trials[i];
                // The index makes the folder unique, which lets trials run side by side.
                const std::string root = runs.file(std::to_string(i));
                const std::string wrong = tryOne(*t.kind, t.slot, t.input, t.aim, root);
                // Locked only once the run is over, so the runs overlap and just the appending
                // takes turns.
                const std::lock_guard<std::mutex> hold(lock);
                failures += wrong;
            }
        });
    }
    // After the joins no worker can touch failures, so it is read below without the lock.
    for (std::thread& w : workers) w.join();
    // Guards against tables or filters that leave little to try; the tables above make 164 trials.
    EXPECT_GT(trials.size(), 100u);
    EXPECT_EQ(failures, "");
}

}  // namespace
