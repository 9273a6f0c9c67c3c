// What a run leaves on disk: failed and refused runs leave every file as it
// was, successful ones exactly their bytes, concurrent ones one whole file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "tests/cli/cli_fixture.h"
#include "tests/support/clip_fixture.h"

namespace fs = std::filesystem;

namespace {

using clitest::CliTest;
using clitest::quote;
using clitest::Result;

const std::string kPrecious = "precious bytes\n";

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class OutputTest : public CliTest {
protected:
    // Every name in the scratch folder but the clip and the captured streams:
    // a run must leave no temporary file behind.
    std::set<std::string> leftovers() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.root())) {
            const std::string name = entry.path().filename().string();
            if (name != "clip.avi" && name != "stdout" && name != "stderr") names.insert(name);
        }
        return names;
    }
    void clearFolder() {
        for (const std::string& name : leftovers()) fs::remove_all(dir.file(name));
    }
    // The bytes a plain run of args writes to a fresh file of that extension.
    std::string reference(const std::string& args, const std::string& extension) {
        const std::string path = dir.file("reference." + extension);
        const Result r = cli("convert " + clip + " -o " + path + " " + args + " -q");
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string bytes = fixture::readText(path);
        fs::remove(path);
        return bytes;
    }
};

TEST_F(OutputTest, FailedAndRefusedRunsLeaveEveryFileAsItWas) {
    writeText(dir.file("garbage.avi"), "not a video");
    struct Case {
        const char* what;
        std::string args;  // OUT stands for the output path
        int status;
        std::string message;  // a part of the one error line
    };
    const std::string small = " --size 16x8";
    const Case cases[] = {
        {"a source that is not a video", dir.file("garbage.avi") + " -o OUT", 1, "garbage.avi"},
        {"a source that is not there", dir.file("missing.avi") + " -o OUT", 1, "missing.avi"},
        {"a start past the end", clip + " -o OUT --start 50", 2, "past the end"},
        {"a start past the end, with an end", clip + " -o OUT --start 50 --end 60", 2,
         "past the end"},
        {"an append to text that is not raw frames", clip + " -o OUT --append" + small, 2,
         "not a whole number"},
        {"an append to text that is not a C array", clip + " -o OUT --append --format c" + small, 2,
         "};"},
        {"a rate below 0.01 fps", clip + " -o OUT --rate 0.001", 2, "--rate"},
        {"a source rate of 1e-300", clip + " -o OUT --source-rate 1e-300", 2, "--source-rate"},
    };
    // The target as a plain file and as a symbolic link to one: neither the
    // link nor the file behind it may change.
    for (const bool viaLink : {false, true}) {
        for (const Case& c : cases) {
            clearFolder();
            const std::string real = dir.file("precious.bin");
            writeText(real, kPrecious);
            std::string out = real;
            if (viaLink) {
                out = dir.file("link.bin");
                fs::create_symlink(real, out);
            }
            std::string args = c.args;
            args.replace(args.find("OUT"), 3, quote(out));
            const Result r = cli("convert " + args);
            const std::string label = std::string(c.what) + (viaLink ? " (link)" : "");
            EXPECT_EQ(r.status, c.status) << label << ": " << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << label << ": " << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << label << ": " << r.err;
            EXPECT_EQ(fixture::readText(real), kPrecious) << label;
            if (viaLink) {
                EXPECT_TRUE(fs::is_symlink(out)) << label;
            }
            const std::set<std::string> expected =
                viaLink ? std::set<std::string>{"precious.bin", "link.bin"}
                        : std::set<std::string>{"precious.bin"};
            EXPECT_EQ(leftovers(), expected) << label;
        }
    }
}

TEST_F(OutputTest, AnOutputThatIsTheSourceIsRefusedWhateverItsSpelling) {
    const std::string copy = dir.file("mm.avi");
    fs::copy_file(clip, copy);
    const std::string before = fixture::readText(copy);
    fs::create_symlink(copy, dir.file("alias.avi"));
    for (const std::string& out : {copy, dir.root() + "/./mm.avi", dir.file("alias.avi")}) {
        const Result r = cli("convert " + copy + " -o " + out + " --start 0.2");
        EXPECT_EQ(r.status, 2) << out << ": " << r.err;
        EXPECT_NE(r.err.find("is the source"), std::string::npos) << r.err;
        EXPECT_EQ(fixture::readText(copy), before) << out;
    }
    EXPECT_EQ(leftovers(), (std::set<std::string>{"mm.avi", "alias.avi"}));
}

// What a folder holds, entry by entry: a file's bytes and time, a link's
// target, a folder as such.
struct Entry {
    std::string kind, bytes;
    long long mtime = 0;
    bool operator==(const Entry&) const = default;
};
std::map<std::string, Entry> snapshot(const std::string& root) {
    std::map<std::string, Entry> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().lexically_relative(root).string();
        if (name == "stdout" || name == "stderr") continue;
        struct stat st {};
        ::lstat(it->path().c_str(), &st);
        Entry e;
        if (S_ISLNK(st.st_mode)) {
            it.disable_recursion_pending();
            e = {"link", fs::read_symlink(it->path()).string()};
        } else if (S_ISDIR(st.st_mode)) {
            e = {"folder", {}};
        } else {
            e = {"file", fixture::readText(it->path().string()),
                 st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
        }
        entries[name] = e;
    }
    return entries;
}

// Every file a run writes (its output, each numbered picture, the settings
// file, the decoder beside a stream, a player's files) is checked against
// every file it reads (the source, each picture of a sequence, the file fed
// on standard input, the settings file) before anything is written: the run
// is refused and the folder stays as it was.
TEST_F(OutputTest, NoFileARunWritesIsOneItReads) {
    struct Case {
        const char* what;
        std::string prepare;  // shell, in the folder: $G the program, $C the clip
        std::string run;
        int status;
        std::string message;
    };
    const std::string small = " --size 16x8 --rate 5 -q";
    const Case cases[] = {
        {"every picture of a BMP sequence", "$G convert $C -o shot.bmp" + small,
         "$G convert shot_%04d.bmp -o shot.bmp --size 16x8", 2, "a picture of the source"},
        {"every picture of an XBM sequence", "$G convert $C -o shot.xbm" + small,
         "$G convert shot_%04d.xbm -o shot.xbm --size 16x8", 2, "a picture of the source"},
        {"a source named as the first picture", "$G convert $C -o out.bmp" + small,
         "$G convert out_0001.bmp -o out.bmp --size 16x8", 2, "it is the source"},
        {"a source named as a later XBM picture", "$G convert $C -o out.xbm" + small,
         "$G convert out_0002.xbm -o out.xbm --size 16x8", 2, "it is the source"},
        {"the settings file over the source in a folder", "mkdir sub && cp $C sub/clip.avi",
         "$G convert sub/clip.avi -o o.bin --size 16x8 --save-settings sub/clip.avi", 2,
         "it is the source"},
        {"the settings file over the output", "mkdir sub && echo precious >sub/o.bin",
         "$G convert $C -o sub/o.bin --size 16x8 --save-settings sub/o.bin --max-bytes 10", 2,
         "it is the output"},
        {"the settings file as a numbered picture", "",
         "$G convert $C -o out.bmp --size 16x8 --save-settings out_0001.bmp", 2,
         "a numbered picture"},
        {"unpack over its stream", "$G convert $C -o ss.bin --compress" + small,
         "$G unpack ss.bin -o ss.bin", 2, "it is the data file"},
        {"the file fed on standard input", "cp $C fed.avi",
         "$G convert - -o fed.avi --format bin --size 16x8 <fed.avi", 2, "standard input"},
        {"a settings file whose output names it",
         "$G convert $C -o o.bin --save-settings s.bin" + small +
             " && rm o.bin && sed -i 's/^output = .*/output = s.bin/' s.bin",
         "$G convert --settings s.bin", 2, "it is the settings file"},
        {"an output that is a loop of links", "ln -s loop.bin back.bin && ln -s back.bin loop.bin",
         "$G convert $C -o loop.bin --size 16x8", 1, "loop of symbolic links"},
        {"a stream named as its decoder", "mkdir D",
         "$G convert $C -o D/glyphex_stream.h --compress --size 16x8", 2, "the decoder"},
        {"a player's stream named as its decoder", "",
         "$G convert $C --preset ssd1306-128x64 --player D --name glyphex_stream", 2,
         "the decoder"},
        {"view over its data", "$G convert $C -o v.gif --format bin" + small,
         "$G view v.gif -o v.gif --size 16x8", 2, "it is the data file"},
        {"view's numbered pictures over its data", "$G convert $C -o e_0002.png --format bin" + small,
         "$G view e_0002.png -o e.png --each --size 16x8", 2, "it is the data file"},
    };
    const std::string env = "cd " + quote(dir.root()) + " && G=" + quote(GLYPHEX_CLI_PATH) +
                            " && C=" + quote(clip) + " && ";
    for (const Case& c : cases) {
        clearFolder();
        if (!c.prepare.empty()) {
            ASSERT_EQ(std::system(("sh -c " + quote(env + c.prepare)).c_str()), 0) << c.what;
        }
        const auto before = snapshot(dir.root());
        const std::string err = dir.file("stderr");
        const int raw =
            std::system(("sh -c " + quote(env + "timeout 60 " + c.run + " 2>" + quote(err))).c_str());
        const std::string message = fixture::readText(err);
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, c.status) << c.what << ": " << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
        EXPECT_EQ(snapshot(dir.root()), before) << c.what;
    }
}

TEST_F(OutputTest, SuccessfulRunsLeaveExactlyTheirBytes) {
    const std::string raw = reference("--size 16x8", "bin");
    const std::string text = reference("--size 16x8", "c");
    const std::string otherRule = reference("--size 12x8 --rule MVBV-LURD-L-N", "bin");
    ASSERT_TRUE(!raw.empty() && raw.size() % 16 == 0) << raw.size();
    ASSERT_EQ(text.substr(text.size() - 4), "\r\n};");
    struct Case {
        const char* what;
        const char* name;    // of the output
        const char* before;  // what it held; nullptr: not there
        std::string args;
        std::string after;
    };
    const Case cases[] = {
        {"a new file", "new.bin", nullptr, "--size 16x8", raw},
        {"a new C array", "new.c", nullptr, "--size 16x8", text},
        {"an overwritten file", "old.bin", "old content", "--size 16x8", raw},
        {"an append to an empty file", "empty.bin", "", "--size 16x8 --append", raw},
        {"an append to a new file", "fresh.bin", nullptr, "--size 16x8 --append", raw},
        {"an append to text, forced", "notes.bin", "notes\n", "--size 16x8 --append --force",
         "notes\n" + raw},
    };
    for (const Case& c : cases) {
        clearFolder();
        const std::string out = dir.file(c.name);
        if (c.before) writeText(out, c.before);
        const Result r = cli("convert " + clip + " -o " + out + " -q " + c.args);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(fixture::readText(out), c.after) << c.what;
        EXPECT_EQ(leftovers(), std::set<std::string>{c.name}) << c.what;
    }
    // Appends onto what a run wrote, in both formats and by a rule that packs
    // down columns (12 bytes a frame at 12x8): the frames follow, whole.
    struct Append {
        const char* name;
        std::string args;
        std::string first;
    };
    const Append appends[] = {
        {"frames.bin", "--size 16x8", raw},
        {"frames.c", "--size 16x8", text},
        {"columns.bin", "--size 12x8 --rule MVBV-LURD-L-N", otherRule},
    };
    for (const Append& a : appends) {
        clearFolder();
        const std::string out = dir.file(a.name);
        writeText(out, a.first);
        const Result r = cli("convert " + clip + " -o " + out + " -q --append " + a.args);
        EXPECT_EQ(r.status, 0) << a.name << ": " << r.err;
        EXPECT_EQ(fixture::readText(out), a.first + a.first) << a.name;
    }
}

TEST_F(OutputTest, AnOutputWithTheLongestNameIsWritten) {
    // The temporary name adds to the output's; it must not pass NAME_MAX.
    const std::string out = dir.file(std::string(250, 'n') + ".bin");
    const Result r = cli("convert " + clip + " -o " + out + " --size 16x8 -q");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fixture::readText(out), reference("--size 16x8", "bin"));
}

TEST_F(OutputTest, AReplacedFileKeepsItsPermissionsAndALinkIsWrittenThrough) {
    const std::string raw = reference("--size 16x8", "bin");
    const std::string real = dir.file("kept.bin");
    writeText(real, kPrecious);
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string link = dir.file("link.bin");
    fs::create_symlink(real, link);
    ASSERT_EQ(cli("convert " + clip + " -o " + link + " --size 16x8 -q").status, 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fixture::readText(real), raw);
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(OutputTest, ConcurrentRunsToOnePathLeaveOneCompleteFile) {
    ASSERT_TRUE(fixture::writeNumberedClip(clip, 150, 25));
    struct Case {
        const char* name;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"both.bin", "--size 64x32", "--size 32x16"},
        {"both.c", "--size 64x32", "--size 32x16"},
    };
    for (const Case& c : cases) {
        const std::string ext = fs::path(c.name).extension().string().substr(1);
        const std::string a = reference(c.first, ext), b = reference(c.second, ext);
        const std::string out = dir.file(c.name);
        const std::string run =
            std::string(GLYPHEX_CLI_PATH) + " convert " + clip + " -o " + out + " -q ";
        const std::string both = "(" + run + c.first + "; echo $? >" + dir.file("a.rc") + ") & (" +
                                 run + c.second + "; echo $? >" + dir.file("b.rc") + ") & wait";
        ASSERT_EQ(std::system(("sh -c " + quote(both)).c_str()), 0);
        EXPECT_EQ(fixture::readText(dir.file("a.rc")), "0\n") << c.name;
        EXPECT_EQ(fixture::readText(dir.file("b.rc")), "0\n") << c.name;
        const std::string result = fixture::readText(out);
        EXPECT_TRUE(result == a || result == b)
            << c.name << ": " << result.size() << " bytes, not " << a.size() << " or " << b.size();
    }
}

// Where an output goes is decided by what the path is, not by its name: a
// regular file under /dev/shm is replaced as anywhere else, a dangling link
// is written through to the file it names, a pipe gets every byte of the run
// through one open.
TEST_F(OutputTest, WhatThePathIsDecidesHowItIsWritten) {
    const std::string raw = reference("--size 16x8", "bin");

    if (fs::is_directory("/dev/shm")) {
        const std::string shm = "/dev/shm/glyphex-test-" + std::to_string(::getpid()) + ".bin";
        for (int run = 0; run < 2; ++run) {
            ASSERT_EQ(cli("convert " + clip + " -o " + shm + " --size 16x8 -q").status, 0);
            EXPECT_EQ(fixture::readText(shm), raw) << "run " << run;
        }
        fs::remove(shm);
    }

    const std::string link = dir.file("dangling.bin"), target = dir.file("named.bin");
    fs::create_symlink(target, link);
    ASSERT_EQ(cli("convert " + clip + " -o " + link + " --size 16x8 -q").status, 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fixture::readText(target), raw);

    // A reader that stops at the first end of file still gets everything.
    const std::string fifo = dir.file("pipe.bin"), got = dir.file("got.bin");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string command = "(timeout 60 head -c 100000000 " + quote(fifo) + " >" +
                                quote(got) + " &) ; timeout 60 " + GLYPHEX_CLI_PATH +
                                " convert " + quote(clip) + " -o " + quote(fifo) +
                                " --size 16x8 -q; rc=$?; sleep 0.3; exit $rc";
    ASSERT_EQ(std::system(("sh -c " + quote(command)).c_str()), 0);
    for (int i = 0; i < 50 && fixture::readText(got).size() < raw.size(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(fixture::readText(got), raw);
}

// Appends that run at the same time each add their frames: the target is
// locked from the copy to the rename, and while there is no file yet, so is
// the making of it. A lost append shows as a file short of whole runs, so the
// race is run a few times.
TEST_F(OutputTest, ConcurrentAppendsAllLand) {
    ASSERT_TRUE(fixture::writeNumberedClip(clip, 60, 25));
    const std::string raw = reference("--size 32x16", "bin");
    struct Case {
        const char* what;
        bool exists;  // the file holds one run's frames before the appends
        int runs;
        int trials;
    };
    const Case cases[] = {
        {"an existing file", true, 4, 1},
        {"a file not there yet", false, 4, 4},
        {"a file not there yet, six at once", false, 6, 2},
    };
    for (const Case& c : cases) {
        for (int trial = 0; trial < c.trials; ++trial) {
            const std::string out = dir.file("shared.bin"), failed = dir.file("rc");
            fs::remove(out);
            fs::remove(failed);
            if (c.exists) writeText(out, raw);
            const std::string run = std::string(GLYPHEX_CLI_PATH) + " convert " + clip + " -o " +
                                    out + " --size 32x16 --append -q";
            std::string all;
            for (int i = 0; i < c.runs; ++i)
                all += "(" + run + " || echo failed >>" + failed + ") & ";
            ASSERT_EQ(std::system(("sh -c " + quote(all + "wait")).c_str()), 0);
            EXPECT_FALSE(fs::exists(failed)) << c.what << ": " << fixture::readText(failed);
            const std::string landed = fixture::readText(out);
            EXPECT_EQ(landed.size() / raw.size(), size_t(c.runs + (c.exists ? 1 : 0)))
                << c.what << ", trial " << trial << ": " << landed.size() << " bytes";
            std::string whole;
            for (int i = 0; i < c.runs + (c.exists ? 1 : 0); ++i) whole += raw;
            EXPECT_TRUE(landed == whole) << c.what << ", trial " << trial;
            EXPECT_EQ(leftovers(), (std::set<std::string>{"shared.bin"})) << c.what;
        }
    }
}

// A file its user may not write is not replaced, though the folder would let
// a rename do it.
TEST_F(OutputTest, AFileTheUserCannotWriteIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const std::string out = dir.file("readonly.bin");
    writeText(out, kPrecious);
    fs::permissions(out, fs::perms::owner_read);
    const Result r = cli("convert " + clip + " -o " + out + " --size 16x8 -q --force");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not writable"), std::string::npos) << r.err;
    EXPECT_EQ(fixture::readText(out), kPrecious);
}

// Every numbered picture lands, or none, and nothing hidden is left.
TEST_F(OutputTest, BmpFramesLandBesideTheOutputName) {
    const Result r = cli("convert " + clip + " -o " + dir.file("out.bmp") + " --size 16x8 --rate 5");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("as 4 files"), std::string::npos) << r.err;
    EXPECT_EQ(leftovers(), (std::set<std::string>{"out_0001.bmp", "out_0002.bmp", "out_0003.bmp",
                                                  "out_0004.bmp"}));
    const Result toStdout = cli("convert " + clip + " -o - --format bmp --size 16x8");
    EXPECT_EQ(toStdout.status, 2);
}

// The size of the run's temporary file beside out (for a staging folder, the
// pictures in it), or -1 while there is none.
long long tempSize(const std::string& folder, const std::string& name) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("." + name + ".glyphex-", 0) == 0) {
            std::error_code ec;
            if (entry.is_directory(ec))
                return std::distance(fs::directory_iterator(entry.path(), ec),
                                     fs::directory_iterator());
            const auto size = fs::file_size(entry.path(), ec);
            return ec ? -1 : static_cast<long long>(size);
        }
    }
    return -1;
}

TEST_F(OutputTest, AnInterruptedRunLeavesTheOutputAsItWas) {
    ASSERT_TRUE(fixture::writeNumberedClip(clip, 100, 25));
    struct Case {
        int signal;
        int count;  // how many times it is sent
        const char* name;
        const char* before;  // nullptr: no file there
        bool append;
    };
    const Case cases[] = {
        {SIGINT, 1, "new.bin", nullptr, false},
        {SIGTERM, 1, "old.bin", "old content", false},
        {SIGINT, 1, "kept.bin", "old content", true},
        {SIGHUP, 1, "new.c", nullptr, false},
        {SIGTERM, 1, "kept.c", "old content", true},
        {SIGINT, 2, "twice.bin", "old content", false},
        // The second signal leaves at once, taking the staged pictures too.
        {SIGINT, 2, "twice.bmp", nullptr, false},
        {SIGTERM, 2, "twice.c", nullptr, true},
    };
    for (const Case& c : cases) {
        clearFolder();
        const std::string out = dir.file(c.name);
        if (c.before) writeText(out, c.before);
        const long long start =
            c.before && c.append ? static_cast<long long>(std::string(c.before).size()) : 0;
        // 100 frames read at 0.1 fps give 600000 tiny output frames at 600 fps:
        // a run that is still going when the signal comes, however fast.
        std::vector<std::string> args = {GLYPHEX_CLI_PATH, "convert", clip, "-o", out};
        for (const char* option : {"--size", "16x8", "--source-rate", "0.1", "--rate", "600"})
            args.push_back(option);
        if (c.append) args.insert(args.end(), {"--append", "--force"});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Only async-signal-safe calls between fork and exec.
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
            execv(GLYPHEX_CLI_PATH, argv.data());
            _exit(127);
        }
        // Until frames are being written; the guard only ends a run that never starts.
        for (int i = 0; i < 6000 && tempSize(dir.root(), c.name) <= start; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GT(tempSize(dir.root(), c.name), start) << c.name << ": no frames written";
        for (int i = 0; i < c.count; ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            kill(pid, c.signal);
        }
        int status = 0;
        pid_t waited = 0;
        // A stop that is not honoured would run on for long: the guard kills it.
        for (int polls = 0; (waited = waitpid(pid, &status, WNOHANG)) == 0; ++polls) {
            if (polls == 6000) kill(pid, SIGKILL);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(waited, pid);
        ASSERT_TRUE(WIFEXITED(status)) << c.name << " was not stopped by its own hand";
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << c.name;
        if (c.before) {
            // Compared whole but reported by size: the file may be megabytes.
            const std::string after = fixture::readText(out);
            EXPECT_TRUE(after == c.before) << c.name << ": " << after.size() << " bytes";
        } else {
            EXPECT_FALSE(fs::exists(out)) << c.name;
        }
        EXPECT_EQ(tempSize(dir.root(), c.name), -1) << c.name << ": a temporary file is left";
        std::set<std::string> kept;
        if (c.before) kept.insert(c.name);
        EXPECT_EQ(leftovers(), kept) << c.name;
    }
}

// A folder the run writes into beside its output holds only what this
// program wrote there: a file of ours (by its first line) is replaced and
// named if it changes, any other file is left alone unless --force.
TEST_F(OutputTest, FilesBesideTheOutputAreReplacedOnlyWhenOurs) {
    const std::string player = "convert " + quote(clip) + " --preset ssd1306-128x64 --player " +
                               quote(dir.file("P"));
    const std::string stream = "convert " + quote(clip) + " -o " + quote(dir.file("D/clip.h")) +
                               " --compress --size 16x8";
    struct Case {
        const char* what;
        std::string run;
        std::string file;  // in the scratch folder
    };
    const Case cases[] = {
        {"a player's sketch", player, "P/P.ino"},
        {"a player's decoder", player, "P/glyphex_stream.h"},
        {"a player's stream", player, "P/frames.h"},
        {"the decoder beside a stream", stream, "D/glyphex_stream.h"},
    };
    for (const Case& c : cases) {
        clearFolder();
        fs::create_directory(dir.file("D"));
        ASSERT_EQ(cli(c.run).status, 0) << c.what;
        const std::string path = dir.file(c.file);
        const std::string ours = fixture::readText(path);
        ASSERT_FALSE(ours.empty()) << c.what;

        // Run again unchanged: nothing to say.
        Result r = cli(c.run);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find("replaced"), std::string::npos) << c.what << ": " << r.err;

        // Ours, edited below its first line: replaced, and said.
        writeText(path, ours + "/* an edit */\n");
        r = cli(c.run);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find("replaced " + path), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(fixture::readText(path), ours) << c.what;

        // Not ours: refused before anything is written, then --force replaces it.
        writeText(path, "// my own sketch\nvoid setup() {}\n");
        const auto before = snapshot(dir.root());
        r = cli(c.run);
        EXPECT_EQ(r.status, 2) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(path + ": a file of that name is there that Glyphex did not write"),
                  std::string::npos)
            << c.what << ": " << r.err;
        EXPECT_EQ(snapshot(dir.root()), before) << c.what;
        r = cli(c.run + " --force");
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find("replaced " + path), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(fixture::readText(path), ours) << c.what;
    }
}

// The numbered pictures of a picture run are one set: a new run replaces the
// set whole, a failed one leaves the old set as it was.
TEST_F(OutputTest, APictureRunReplacesTheSetAsAWhole) {
    for (const std::string ext : {"bmp", "xbm"}) {
        clearFolder();
        const std::string out = quote(dir.file("out." + ext));
        // 12 pictures, then 4: the 8 past the fourth go.
        ASSERT_EQ(cli("convert " + quote(clip) + " -o " + out + " --size 16x8 --rate 25 -q").status, 0);
        for (const std::string other : {"out_00001.", "out_final.", "out."})
            writeText(dir.file(other + ext), "not a picture of the set\n");
        Result r = cli("convert " + quote(clip) + " -o " + out + " --size 16x8 --rate 5");
        ASSERT_EQ(r.status, 0) << ext << ": " << r.err;
        EXPECT_NE(r.err.find("as 4 files"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("removed 8 older pictures of the set"), std::string::npos) << r.err;
        EXPECT_EQ(leftovers(), (std::set<std::string>{"out_0001." + ext, "out_0002." + ext,
                                                      "out_0003." + ext, "out_0004." + ext,
                                                      "out_00001." + ext,
                                                      "out_final." + ext, "out." + ext}))
            << ext;

        // 4 pictures, then a run of 12 whose sixth name is a folder: nothing
        // changes, the four old pictures keep their bytes and times.
        fs::create_directory(dir.file("out_0006." + ext));
        auto before = snapshot(dir.root());
        r = cli("convert " + quote(clip) + " -o " + out + " --size 16x8 --rate 25");
        EXPECT_EQ(r.status, 1) << ext << ": " << r.err;
        EXPECT_NE(r.err.find("out_0006." + ext), std::string::npos) << r.err;
        EXPECT_EQ(snapshot(dir.root()), before) << ext;

        // 12 old pictures and a run of 24 that fails at the 13th: the twelve
        // it had replaced come back.
        fs::remove(dir.file("out_0006." + ext));
        ASSERT_EQ(cli("convert " + quote(clip) + " -o " + out + " --size 16x8 --rate 25 -q").status, 0);
        fs::create_directory(dir.file("out_0013." + ext));
        before = snapshot(dir.root());
        r = cli("convert " + quote(clip) + " -o " + out + " --size 16x8 --rate 50 --invert");
        EXPECT_EQ(r.status, 1) << ext << ": " << r.err;
        EXPECT_EQ(snapshot(dir.root()), before) << ext;
    }
}

// view writes its GIF beside the old one and renames it when whole: a signal
// leaves the old GIF as it was and no temporary file.
TEST_F(OutputTest, AStoppedViewLeavesTheOldGifAsItWas) {
    // 3000 frames of noise, drawn 8 times larger: seconds of LZW coding.
    const std::string data = dir.file("noise.bin");
    std::string noise(3000 * 128 * 64 / 8, '\0');
    uint32_t state = 12345;
    for (char& c : noise) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    writeText(data, noise);
    const std::string gif = dir.file("old.gif");
    writeText(gif, kPrecious);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(GLYPHEX_CLI_PATH, GLYPHEX_CLI_PATH, "view", data.c_str(), "-o", gif.c_str(),
              "--size", "128x64", "--scale", "8", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Until the GIF is being written, or the run ends (it must not, this soon).
    int status = 0;
    pid_t waited = 0;
    for (int i = 0; i < 3000 && (waited = waitpid(pid, &status, WNOHANG)) == 0; ++i) {
        if (tempSize(dir.root(), "old.gif") > 100000 || fixture::readText(gif) != kPrecious) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(waited, 0) << "view ended before it was stopped";
    kill(pid, SIGTERM);
    for (int polls = 0; (waited = waitpid(pid, &status, WNOHANG)) == 0; ++polls) {
        if (polls == 3000) kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(waited, pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
    EXPECT_EQ(fixture::readText(gif), kPrecious);
    EXPECT_EQ(tempSize(dir.root(), "old.gif"), -1) << "a temporary file is left";
}

}  // namespace
