// What a stop signal leaves: whatever moment it comes, the line glyphex-cli
// prints says what is on disk; one signal ends every wait; a reader that goes
// early is said so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "encode/frame_stream.h"
#include "tests/cli/cli_fixture.h"

namespace fs = std::filesystem;

namespace {

using clitest::CliTest;
using clitest::quote;

using Clock = std::chrono::steady_clock;

// Every entry of a folder, hidden ones too, with a file's bytes; a folder
// (a staging folder left behind) as a mark of its own.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const std::string& folder) {
    Snapshot entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        entries[name] = entry.is_directory() ? "<a folder>" : fixture::readText(entry.path());
    }
    return entries;
}

void restore(const std::string& folder, const Snapshot& entries) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [name, bytes] : entries)
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

// Names and sizes, for a failure's message: the bytes may be megabytes.
std::string describe(const Snapshot& entries) {
    std::string text;
    for (const auto& [name, bytes] : entries) {
        if (!text.empty()) text += ", ";
        if (text.size() > 300) return text + "...";
        text += name + " (" + std::to_string(bytes.size()) + ")";
    }
    return text.empty() ? "nothing" : text;
}

// Starts args with stderr into err; stdin and stdout are /dev/null.
pid_t launch(const std::vector<std::string>& args, const std::string& err) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int null = open("/dev/null", O_RDWR);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// The raw wait status; a program still going after guardMs is killed, and
// that shows as a SIGKILL.
int reap(pid_t pid, int guardMs = 30000) {
    int status = 0;
    const auto until = Clock::now() + std::chrono::milliseconds(guardMs);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > until) kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return status;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A stream of 80x100 frames that unpacks to frames x 1000 bytes; varied
// frames, each a little off the one before, also take time to decode. Empty
// when the encoder refuses a frame.
std::vector<uint8_t> testStream(int frames, bool varied) {
    StreamHead head;
    head.width = 80;
    head.height = 100;
    head.frameBytes = 1000;
    head.frameMs = 33;
    StreamEncoder encoder(head, 0);
    std::vector<uint8_t> frame(1000, varied ? 0 : 0x33);
    for (int i = 0; i < frames; ++i) {
        if (varied) frame[size_t(i) % frame.size()] = static_cast<uint8_t>(i);
        if (!encoder.add(frame.data())) return {};
    }
    return encoder.takeAll();
}

class SignalTest : public CliTest {
protected:
    std::string err = dir.file("stderr.txt");
};

// Signals sent at random moments of real runs (many of them where the run
// lands its output, where a late signal used to be reported wrongly): the
// command ends by its own hand, with 0 and the whole output, or with the
// signal's status and a line that says whether the output was replaced, and
// that is what the folder holds. Nothing staged is left, after a second
// signal too, which leaves at once.
TEST_F(SignalTest, TheLineSaysWhatIsOnDiskWheneverTheSignalComes) {
    ASSERT_TRUE(fixture::writeNumberedClip(clip, 100, 25));
    // A stream that unpacks to 20 MB.
    const std::vector<uint8_t> streamBytes = testStream(20000, true);
    ASSERT_FALSE(streamBytes.empty());
    const std::string stream(streamBytes.begin(), streamBytes.end());

    const std::string cli = GLYPHEX_CLI_PATH;
    const std::vector<std::string> slow = {"--source-rate", "5", "--rate", "400", "-q"};
    struct Job {
        const char* what;
        std::vector<std::string> args;  // F/ stands for the job's folder
        Snapshot before;
    };
    std::vector<Job> jobs = {
        {"a new raw file", {cli, "convert", clip, "-o", "F/new.bin", "--size", "64x32"}, {}},
        {"a C file replaced",
         {cli, "convert", clip, "-o", "F/old.c", "--size", "32x16"},
         {{"old.c", "old content"}}},
        {"an append",
         {cli, "convert", clip, "-o", "F/add.bin", "--size", "64x32", "--append", "--force"},
         {{"add.bin", "old content"}}},
        {"numbered pictures",
         {cli, "convert", clip, "-o", "F/p.bmp", "--size", "16x8", "--source-rate", "5", "--rate",
          "120", "-q"},
         {{"p_0001.bmp", "an old picture"}, {"p_2000.bmp", "an old picture"}}},
        {"unpack",
         {cli, "unpack", "F/s.bin", "-o", "F/back.bin"},
         {{"s.bin", stream}, {"back.bin", "old content"}}},
    };
    for (Job& job : jobs) {
        if (job.args[1] == "convert" && job.args.back() != "-q")
            job.args.insert(job.args.end(), slow.begin(), slow.end());
    }

    std::mt19937 random(20240611);
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    int landedLate = 0, discarded = 0;
    for (size_t j = 0; j < jobs.size(); ++j) {
        const Job& job = jobs[j];
        const std::string folder = dir.file("job" + std::to_string(j));
        std::vector<std::string> args = job.args;
        for (std::string& a : args)
            if (a.rfind("F/", 0) == 0) a = folder + "/" + a.substr(2);

        // The run left alone: what it writes, and how long it takes.
        restore(folder, job.before);
        const auto started = Clock::now();
        const int plain = reap(launch(args, err));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        ASSERT_TRUE(WIFEXITED(plain) && WEXITSTATUS(plain) == 0)
            << job.what << ": " << fixture::readText(err);
        const Snapshot done = snapshot(folder);
        ASSERT_NE(done, job.before) << job.what;

        for (int trial = 0; trial < 7; ++trial) {
            restore(folder, job.before);
            // Half anywhere in the run, half about its end, where it lands.
            const double at = trial % 2 == 0
                                  ? std::uniform_real_distribution<double>(0, 1.1)(random)
                                  : std::uniform_real_distribution<double>(0.8, 1.05)(random);
            const int signal = signals[size_t(trial) % std::size(signals)];
            const bool twice = trial % 3 == 2;
            const pid_t pid = launch(args, err);
            std::this_thread::sleep_for(std::chrono::microseconds(int64_t(at * ms * 1000)));
            kill(pid, signal);
            if (twice) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                kill(pid, signal);
            }
            const int status = reap(pid);
            const std::string line = fixture::readText(err);
            const Snapshot after = snapshot(folder);
            const std::string where = std::string(job.what) + ", trial " + std::to_string(trial) +
                                      " at " + std::to_string(at) + " of " + std::to_string(ms) +
                                      " ms" + (twice ? ", twice" : "") + ": status " +
                                      std::to_string(status) + ", \"" + line + "\", left " +
                                      describe(after);
            if (WIFSIGNALED(status)) {
                // Only a signal that came before the program could take it,
                // which has done nothing yet.
                EXPECT_NE(WTERMSIG(status), SIGKILL) << where;
                EXPECT_EQ(after, job.before) << where;
                continue;
            }
            ASSERT_TRUE(WIFEXITED(status)) << where;
            const int code = WEXITSTATUS(status);
            if (code == 0) {
                EXPECT_FALSE(contains(line, "stopped")) << where;
                EXPECT_EQ(after, done) << where;
                continue;
            }
            EXPECT_EQ(code, 128 + signal) << where;
            if (contains(line, "the output was not replaced")) {
                EXPECT_EQ(after, job.before) << where;
                ++discarded;
            } else if (contains(line, "the output was replaced")) {
                EXPECT_EQ(after, done) << where;
                ++landedLate;
            } else {
                // The second signal left at once, saying nothing: the output
                // is whole, old or new.
                EXPECT_TRUE(twice) << where;
                EXPECT_TRUE(after == job.before || after == done) << where;
            }
        }
    }
    // The sweep stopped runs, and not only as they landed.
    EXPECT_GT(discarded, 0);
    RecordProperty("stopped as they landed", landedLate);
}

// One SIGINT or SIGTERM ends a wait for a pipe's reader, for the settings file
// too, and a wait for another program's lock on a file appended to.
TEST_F(SignalTest, OneSignalEndsEveryWait) {
    const std::string fifo = dir.file("nobody-reads");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string held = dir.file("held.bin");
    std::ofstream(held, std::ios::binary) << "held";
    const int lock = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);

    const std::string cli = GLYPHEX_CLI_PATH;
    const std::string out = dir.file("out.bin");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int signal;
        const char* says;
    };
    const Case cases[] = {
        {"the output is a pipe",
         {cli, "convert", clip, "-o", fifo, "--size", "16x8"},
         SIGTERM,
         "0 frames went to"},
        {"the settings file is a pipe",
         {cli, "convert", clip, "-o", out, "--size", "16x8", "--save-settings", fifo},
         SIGINT,
         "not replaced"},
        {"the settings file is a pipe, by SIGTERM",
         {cli, "convert", clip, "-o", out, "--size", "16x8", "--save-settings", fifo},
         SIGTERM,
         "not replaced"},
        {"another program holds the file appended to",
         {cli, "convert", clip, "-o", held, "--size", "16x8", "--append", "--force"},
         SIGINT,
         "not replaced"},
        {"unpack to a pipe",
         {cli, "unpack", dir.file("s.bin"), "-o", fifo},
         SIGTERM,
         "0 bytes went to"},
    };
    {
        StreamHead head;
        head.width = 8;
        head.height = 10;
        head.frameBytes = 10;
        StreamEncoder encoder(head, 0);
        const std::vector<uint8_t> frame(10, 0x5A);
        ASSERT_TRUE(encoder.add(frame.data()) && encoder.add(frame.data()));
        const std::vector<uint8_t> bytes = encoder.takeAll();
        std::ofstream(dir.file("s.bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    for (const Case& c : cases) {
        const pid_t pid = launch(c.args, err);
        // Long enough to be waiting; a run that does not wait ends anyway.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        kill(pid, c.signal);
        // A wait that the first signal does not end is ended by the guard.
        const int status = reap(pid, 5000);
        const std::string line = fixture::readText(err);
        if (!WIFEXITED(status)) {
            ADD_FAILURE() << c.what << ": the signal did not end the wait";
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << c.what << ": " << line;
        EXPECT_TRUE(contains(line, c.says)) << c.what << ": " << line;
        EXPECT_FALSE(fs::exists(out)) << c.what;
        EXPECT_EQ(fixture::readText(held), "held") << c.what;
    }
    ::close(lock);
}

// A reader that closes the pipe before the end: the run says so and ends with
// its own status, not killed by SIGPIPE without a word.
TEST_F(SignalTest, AReaderThatClosesThePipeEarlyIsSaidSo) {
    ASSERT_TRUE(fixture::writeNumberedClip(clip, 100, 25));
    {
        const std::vector<uint8_t> bytes = testStream(2000, false);
        ASSERT_FALSE(bytes.empty());
        std::ofstream(dir.file("s.bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    struct Case {
        const char* what;
        std::string args;
    };
    const Case cases[] = {
        {"convert", "convert " + quote(clip) + " -o - --size 64x32 --rate 600 --source-rate 5"},
        {"convert to C text",
         "convert " + quote(clip) + " -o - --format c --size 64x32 --rate 600 --source-rate 5"},
        {"unpack", "unpack " + quote(dir.file("s.bin")) + " -o /dev/stdout"},
    };
    for (const Case& c : cases) {
        const std::string rc = dir.file("rc");
        const std::string command = "{ " + std::string(GLYPHEX_CLI_PATH) + " " + c.args + " 2>" +
                                    quote(err) + "; echo $? >" + quote(rc) +
                                    "; } | head -c 1000 >/dev/null";
        ASSERT_EQ(std::system(("bash -c " + quote(command)).c_str()), 0) << c.what;
        const std::string line = fixture::readText(err);
        EXPECT_EQ(fixture::readText(rc), "4\n") << c.what << ": " << line;
        EXPECT_TRUE(contains(line, "the reader closed the output early")) << c.what << ": " << line;
    }
}

}  // namespace
