/*
 * Checks how packed frames become a C array, a raw byte file or numbered pictures, and that a run
 * either lands whole or leaves the folder as it was. A ConvertJob is turned into an OutputFile,
 * and makeOutputWriter gives the writer for its format. The writer is then driven in a fixed
 * order: begin, one frame call per frame with numbers from 1, and at last end to land or discard
 * to drop the run. Until end succeeds the target keeps its old content. The final test compiles
 * the C text and compares its bytes with the raw file of the same frames.
 */
#include "encode/data_file.h"
#include "encode/output_writer.h"
#include "encode/staged_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/convert_job.h"
#include "tests/encode/test_files.h"
#include "tests/support/problem_print.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The head ends in a tab and a frame block opens with a line break, so the line after the brace
// holds nothing but that tab.
const std::string kHead = "const unsigned char LCDData[] = {\r\n\t";
// The tail brings its own line break, since a frame block ends after a comma or a tab, never after
// a newline.
const std::string kTail = "\r\n};";

// The packed 10 x 3 example frame (MHBH, LURD, LsbFirst).
const Bytes kExampleFrame = {0x07, 0x02, 0x02, 0x01, 0x31, 0x02};

// Bytes whose hex texts show both digits and upper-case letters.
Bytes sampleBytes(size_t n) {
    // The product is cut to a byte: index 15 gives 0xFF, index 16 gives 0x110 and so 0x10, and
    // index 30 gives 0x1FE and so 0xFE.
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 0x11);
    return b;
}
// The text of sampleBytes(30), one full line; its last value is 29 * 0x11 = 0x1ED, cut to 0xED.
const std::string kRow30 =
    "0x00,0x11,0x22,0x33,0x44,0x55,0x66,0x77,0x88,0x99,0xAA,0xBB,0xCC,0xDD,0xEE,0xFF,0x10,0x21,"
    "0x32,0x43,0x54,0x65,0x76,0x87,0x98,0xA9,0xBA,0xCB,0xDC,0xED,";

// Only the path, type and mode change, so one job can serve several runs in a test. The format
// follows the type, not the extension of the path.
void setJob(ConvertJob& job, const std::string& path, const std::string& type, RunMode mode) {
    job.spec.update([&](RunSpec& spec) {
        spec.outputPath = path;
        spec.outputType = type;
    });
    job.mode = mode;
}

// One conversion's three kinds of step, as the encode stage makes them.
void writeRun(ConvertJob& job, const std::vector<Bytes>& frames) {
    // The writer is made afresh for each run, from the settings as they stand at this moment.
    const auto writer = makeOutputWriter(outputFileFor(job.spec.load(), job));
    Result<void> step = writer->begin();
    // A fatal assertion leaves this helper only; the calling test goes on to its own checks.
    ASSERT_TRUE(step) << whyNot(step);
    uint32_t number = 0;
    for (const Bytes& f : frames) {
        // The picture is left empty because the C and raw formats take the packed bytes. A bmp run
        // can go through this helper only without frames. The number is raised before use, so the
        // first frame is 1.
        step = writer->frame({}, f, ++number);
        ASSERT_TRUE(step) << whyNot(step);
    }
    step = writer->end();
    ASSERT_TRUE(step) << whyNot(step);
}

// The names in a folder that a run left besides its output.
std::vector<std::string> leftovers(const std::string& folder) {
    // Temporary files of a run carry ".glyphex-" in their names, which is how they are told from
    // outputs and from files a test put there.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".glyphex-") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

// The whole type has to match: a trailing space, a missing letter or one too many makes it raw, as
// does an empty type. Raw is the fallback, not an error.
TEST(DataFormat, FollowsTheTypeInAnyAsciiCase) {
    struct Case {
        const char* type;
        DataFormat format;
    };
    const Case cases[] = {
        {"c", DataFormat::CArray},
        {"C", DataFormat::CArray},
        {"bmp", DataFormat::Bmp},
        {"BMP", DataFormat::Bmp},
        {"bMp", DataFormat::Bmp},
        {"bin", DataFormat::Raw},
        {"", DataFormat::Raw},
        {"cc", DataFormat::Raw},
        {"c ", DataFormat::Raw},
        {"bm", DataFormat::Raw},
        {"bmpx", DataFormat::Raw},
        {"h", DataFormat::Raw},
        {"\xEF\xBD\x83", DataFormat::Raw},  // a full-width "ｃ" is not an ASCII letter
    };
    for (const auto& c : cases) EXPECT_EQ(dataFormatOf(c.type), c.format) << '"' << c.type << '"';
}

// A block opens with its own line break and label, and a break follows each 30th byte even when
// the frame ends there. So 30 bytes end in an empty tabbed line, and the 31st byte starts on that
// line. A frame without bytes still gets its label.
TEST(CFrameBlock, LabelsAndBreaksLines) {
    struct Case {
        const char* name;
        Bytes bytes;
        uint32_t number;
        std::string expected;
    };
    const Case cases[] = {
        {"one byte numbered 7", {0x00}, 7, "\r\n//frame 7\r\n\t0x00,"},
        {"example frame", kExampleFrame, 1, "\r\n//frame 1\r\n\t0x07,0x02,0x02,0x01,0x31,0x02,"},
        {"30 bytes end with a break", sampleBytes(30), 2,
         "\r\n//frame 2\r\n\t" + kRow30 + "\r\n\t"},
        {"31st byte on a line of its own", sampleBytes(31), 3,
         "\r\n//frame 3\r\n\t" + kRow30 + "\r\n\t0xFE,"},
        {"the largest number", {0xFF}, 4294967295u, "\r\n//frame 4294967295\r\n\t0xFF,"},
        {"no bytes", {}, 12, "\r\n//frame 12\r\n\t"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cFrameBlock(c.bytes.data(), c.bytes.size(), c.number), c.expected) << c.name;
    }
}

TEST(CFrameBlock, LengthIsLabelPlusFivePerBytePlusThreePerFullLine) {
    struct Case {
        size_t n;
        uint32_t number;
    };
    const Case cases[] = {{1, 1}, {29, 10}, {30, 99}, {59, 100}, {60, 5}, {61, 65536}, {1024, 7}};
    for (const auto& c : cases) {
        const Bytes bytes = sampleBytes(c.n);
        const size_t digits = std::to_string(c.number).size();
        const std::string block = cFrameBlock(bytes.data(), bytes.size(), c.number);
        // The 13 are 2 for the leading break, 8 for "//frame " and 3 for the break and tab after
        // the number. For 61 bytes numbered 65536 that gives 13 + 5 + 305 + 6 = 329.
        EXPECT_EQ(block.size(), 13 + digits + 5 * c.n + 3 * (c.n / 30)) << c.n;
        // Breaks fall after bytes 30, 60, ... of this frame and nowhere else.
        size_t breaks = 0;
        // The search starts past the block's leading break. That one is followed by the label
        // rather than a tab, so it is not of the kind counted.
        for (size_t at = block.find("\r\n\t", 2); at != std::string::npos;
             at = block.find("\r\n\t", at + 1)) {
            ++breaks;
        }
        // For 60 bytes that makes 3: the label's own and those after bytes 30 and 60.
        EXPECT_EQ(breaks, 1 + c.n / 30) << c.n;  // one belongs to the label
    }
}

TEST(DataFile, TwoFrameExample) {
    ScratchDir dir;
    ConvertJob job;

    setJob(job, dir.file("out.c"), "c", RunMode::ConvertNew);
    writeRun(job, {kExampleFrame, kExampleFrame});
    const std::string cText = readText(dir.file("out.c"));
    // 36 for the head, 44 for each of the two blocks (13 + 1 + 6 * 5) and 4 for the tail make 128.
    EXPECT_EQ(cText.size(), 128u);
    EXPECT_EQ(cText,
              "const unsigned char LCDData[] = {\r\n"
              "\t\r\n"
              "//frame 1\r\n"
              "\t0x07,0x02,0x02,0x01,0x31,0x02,\r\n"
              "//frame 2\r\n"
              "\t0x07,0x02,0x02,0x01,0x31,0x02,\r\n"
              "};");

    setJob(job, dir.file("out.bin"), "bin", RunMode::ConvertNew);
    writeRun(job, {kExampleFrame, kExampleFrame});
    // The raw form is the frames end to end, 6 + 6 bytes, with no label or gap between them.
    EXPECT_EQ(readText(dir.file("out.bin")),
              std::string("\x07\x02\x02\x01\x31\x02\x07\x02\x02\x01\x31\x02", 12));
}

// The break after byte 30 is written without regard to what follows, and the next block then opens
// with a break of its own. Count and line start again with each frame, so 0xAB stands first under
// its label.
TEST(DataFile, FrameOfThirtyBytesLeavesALineWithOnlyATab) {
    ScratchDir dir;
    ConvertJob job;
    setJob(job, dir.file("out.c"), "c", RunMode::ConvertNew);
    writeRun(job, {sampleBytes(30), {0xAB}});
    EXPECT_EQ(readText(dir.file("out.c")),
              kHead + "\r\n//frame 1\r\n\t" + kRow30 + "\r\n\t\r\n//frame 2\r\n\t0xAB," + kTail);
}

TEST(DataFile, CapitalTypes) {
    ScratchDir dir;
    ConvertJob job;

    setJob(job, dir.file("upper.C"), "C", RunMode::ConvertNew);
    writeRun(job, {{0x00}});
    EXPECT_EQ(readText(dir.file("upper.C")), kHead + "\r\n//frame 1\r\n\t0x00," + kTail);

    // Pictures go beside the output path; a file of that name is not theirs.
    for (const RunMode mode : {RunMode::ConvertNew, RunMode::ConvertAppend}) {
        // The file is put back for each mode, so the second pass does not depend on what the first
        // one left.
        writeFile(dir.file("pic.BMP"), "earlier");
        setJob(job, dir.file("pic.BMP"), "BMP", mode);
        // A run without frames makes no picture, yet begin and end must still succeed with a file
        // of the plain output name in the way.
        writeRun(job, {});
        EXPECT_EQ(readText(dir.file("pic.BMP")), "earlier");
    }
}

// Appending never reopens the earlier array: the old text stays as it was, closing brace included,
// and a new head follows directly. Frame numbers start again at 1, as they count within a run.
TEST(DataFile, AppendingRunAddsASecondCompleteArray) {
    ScratchDir dir;
    ConvertJob job;
    setJob(job, dir.file("out.c"), "c", RunMode::ConvertNew);
    writeRun(job, {{0x01}, {0x02}});
    setJob(job, dir.file("out.c"), "c", RunMode::ConvertAppend);
    writeRun(job, {{0x03}});

    const std::string first = kHead + "\r\n//frame 1\r\n\t0x01,\r\n//frame 2\r\n\t0x02," + kTail;
    const std::string second = kHead + "\r\n//frame 1\r\n\t0x03," + kTail;
    EXPECT_EQ(readText(dir.file("out.c")), first + second);
}

TEST(DataFile, NewRunTruncatesAndAppendingRunKeeps) {
    ScratchDir dir;
    ConvertJob job;
    const std::string path = dir.file("out.bin");
    writeFile(path, "0123456789");

    // The appending run comes first, so the new run after it has to remove both the old digits and
    // the two bytes added to them.
    setJob(job, path, "bin", RunMode::ConvertAppend);
    writeRun(job, {{0xAA, 0xBB}});
    EXPECT_EQ(readText(path), "0123456789\xAA\xBB");

    setJob(job, path, "bin", RunMode::ConvertNew);
    writeRun(job, {{0xCC}});
    EXPECT_EQ(readText(path), "\xCC");

    // An appending run creates a file that does not exist yet.
    setJob(job, dir.file("fresh.bin"), "bin", RunMode::ConvertAppend);
    writeRun(job, {{0xDD}});
    EXPECT_EQ(readText(dir.file("fresh.bin")), "\xDD");
}

// A new run's writer that has taken the example frame and not landed yet;
// null when either step failed.
std::unique_ptr<OutputWriter> writerWithOneFrame(const std::string& path, const char* type) {
    // The job and the OutputFile made from it are gone when this function returns, while the
    // writer is still to be used; it must not depend on either staying alive.
    ConvertJob job;
    setJob(job, path, type, RunMode::ConvertNew);
    auto writer = makeOutputWriter(outputFileFor(job.spec.load(), job));
    // When begin fails, frame is not called, as a writer that has not begun has nothing to add to.
    if (!writer->begin() || !writer->frame({}, kExampleFrame, 1)) return nullptr;
    return writer;
}

TEST(DataFile, TargetChangesOnlyWhenTheRunLands) {
    ScratchDir dir;
    const std::string path = dir.file("out.c");
    writeFile(path, "old");
    // Discarding comes first because it must leave "old" in place, which the landing pass then
    // needs as its own starting point.
    for (const bool land : {false, true}) {
        const auto writer = writerWithOneFrame(path, "c");
        ASSERT_TRUE(writer);
        // begin and frame have both succeeded by now, and still the target shows nothing of the
        // run.
        EXPECT_EQ(readText(path), "old");
        if (land) {
            const Result<void> ended = writer->end();
            ASSERT_TRUE(ended) << whyNot(ended);
            EXPECT_EQ(readText(path),
                      kHead + cFrameBlock(kExampleFrame.data(), kExampleFrame.size(), 1) + kTail);
        } else {
            writer->discard();
            EXPECT_EQ(readText(path), "old");
        }
        // Neither way of finishing may leave the temporary file, so the folder is checked after
        // both.
        EXPECT_TRUE(leftovers(dir.root()).empty());
    }
}

// The rename is the run's last step: when it fails the run has failed, and
// neither the target nor a temporary file may be left behind as if it had not.
TEST(DataFile, FailedLandingIsAFailureAndLeavesNoTemporary) {
    // The writer has begun and taken its frame with the name still free, so the obstacle can only
    // be met in end.
    ScratchDir dir;
    const std::string path = dir.file("out.bin");
    const auto writer = writerWithOneFrame(path, "bin");
    ASSERT_TRUE(writer);
    // A folder that is not empty takes the target's name meanwhile: no rename
    // can replace it.
    std::filesystem::create_directories(path + "/inside");
    const Result<void> ended = writer->end();
    ASSERT_FALSE(ended);
    // The subject has to lead the user to the output that failed.
    EXPECT_NE(ended.problem().subject.find("out.bin"), std::string::npos) << ended.problem();
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // discard has not been called and the writer still exists, so end itself must have removed the
    // temporary file.
    EXPECT_EQ(leftovers(dir.root()), std::vector<std::string>{});
}

// A run that may only make new files (an output a settings file names out of
// its folder) replaces nothing: not a file there when it starts, nor one made
// while it ran, in any format; with the name free it lands as any run.
TEST(DataFile, ARunThatMayOnlyMakeNewFilesReplacesNothing) {
    // Three formats, plus raw in append mode: adding to a file would change it too, so append is
    // no exception. For bmp the taken name is the first numbered picture, since the output path
    // itself is not written.
    struct Case {
        const char* name;
        DataFormat format;
        bool append;
        const char* taken;  // the name that is there, or made during the run
    };
    const Case cases[] = {
        {"out.bin", DataFormat::Raw, false, "out.bin"},
        {"out.bin", DataFormat::Raw, true, "out.bin"},
        {"out.c", DataFormat::CArray, false, "out.c"},
        {"out.bmp", DataFormat::Bmp, false, "out_0001.bmp"},
    };
    // frame receives both a picture and packed bytes, so one call serves all the formats: bmp
    // needs the picture, the others the bytes.
    const cv::Mat frame(8, 8, CV_8UC1, cv::Scalar(0));
    for (const Case& c : cases) {
        for (const char* when : {"before", "during", "never"}) {
            ScratchDir dir;
            OutputFile file;
            file.path = dir.file(c.name);
            file.format = c.format;
            file.append = c.append;
            file.frameWidth = file.frameHeight = 8;
            file.frameBytes = 8;
            file.newFilesOnly = true;
            const std::string taken = dir.file(c.taken);
            const std::string what =
                std::string(c.name) + (c.append ? " appended" : "") + ", " + when;
            // Wrapping the literal in std::string compares the text; two plain char pointers would
            // be compared by address.
            if (when == std::string("before")) writeFile(taken, "theirs");
            const auto writer = makeOutputWriter(file);
            // The first failed step is kept and the later ones are skipped. The test leaves open
            // which step refuses, and asks only that the run as a whole fails.
            Result<void> step = writer->begin();
            if (step) step = writer->frame(frame, kExampleFrame, 1);
            // begin has already found the name free, so this file can only be noticed when the run
            // lands. A check at the start alone would overwrite it.
            if (when == std::string("during")) writeFile(taken, "theirs");
            if (step) step = writer->end();
            // With the name free the same settings must succeed, or a writer that refused
            // everything would pass the other two rounds.
            if (when == std::string("never")) {
                EXPECT_TRUE(step) << what << ": " << whyNot(step);
                EXPECT_NE(readText(taken), "") << what;
                continue;
            }
            // discard after a failure must be harmless to the other file: its content is compared
            // only afterwards.
            writer->discard();
            ASSERT_FALSE(step) << what;
            // The code sets a taken name apart from other failures, such as a missing folder.
            EXPECT_EQ(step.problem().code, ProblemCode::AlreadyThere)
                << what << ": " << step.problem();
            EXPECT_EQ(readText(taken), "theirs") << what;
            EXPECT_TRUE(leftovers(dir.root()).empty()) << what;
        }
    }
}

// The name mixes Chinese characters, spaces and an accented letter, so a conversion to some other
// character set on the way to the disk would show.
TEST(DataFile, NonAsciiPath) {
    ScratchDir dir;
    ConvertJob job;
    const std::string name = "液晶 数据 \xC3\xBC.c";  // "液晶 数据 ü.c" in UTF-8
    setJob(job, dir.file(name), "c", RunMode::ConvertNew);
    writeRun(job, {{0x5A}});

    // The directory holds exactly that name, byte for byte.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.root())) {
        // native() hands over the name as the system stores it, with no conversion that could hide
        // a difference.
        names.push_back(entry.path().filename().native());
    }
    EXPECT_EQ(names, std::vector<std::string>{name});
    EXPECT_EQ(readText(dir.file(name)), kHead + "\r\n//frame 1\r\n\t0x5A," + kTail);
}

TEST(DataFile, FailuresAreReported) {
    ScratchDir dir;
    const std::string missing = dir.file("no such folder/out.c");
    const Bytes small = {0x01, 0x02};
    // Two bytes could wait unnoticed in a buffer, while 64 KiB is more than a stream commonly
    // holds. Both have to fail at the frame step, so a full disk is reported with the frame that
    // met it rather than at the end.
    const Bytes large(64 * 1024, 0x55);

    enum class Step { Begin, Frame, End };
    struct Case {
        const char* name;
        std::string path;
        const char* type;
        Step failsAt;
        const Bytes* frame;
    };
    // A missing folder or a folder in the target's place is known before any frame, so begin must
    // refuse and spare the user a long run for nothing.
    std::vector<Case> cases = {
        {"C, missing folder", missing, "c", Step::Begin, &small},
        {"raw, missing folder", missing, "bin", Step::Begin, &small},
        {"bmp, missing folder", missing, "bmp", Step::Begin, &small},
        {"C, a folder", dir.root(), "c", Step::Begin, &small},
        {"raw, a folder", dir.root(), "bin", Step::Begin, &small},
    };
    // On Linux, writes to /dev/full fail as if the disk were full. The C format meets that in
    // begin, where its head is written; raw has no head, so its first write is the frame.
    if (canWriteDevFull()) {
        const std::vector<Case> full = {
            {"C head, full disk", "/dev/full", "c", Step::Begin, &small},
            {"raw frame, full disk", "/dev/full", "bin", Step::Frame, &small},
            {"large raw frame, full disk", "/dev/full", "bin", Step::Frame, &large},
        };
        cases.insert(cases.end(), full.begin(), full.end());
    }
    for (RunMode mode : {RunMode::ConvertNew, RunMode::ConvertAppend}) {
        for (const auto& c : cases) {
            ConvertJob job;
            setJob(job, c.path, c.type, mode);
            const auto writer = makeOutputWriter(outputFileFor(job.spec.load(), job));
            const cv::Mat frame(2, 8, CV_8UC1, cv::Scalar(255));
            // End stands for what is left when begin and frame both succeed: it is right if end
            // then fails, and if end succeeds the case is recorded as a failure of the test and
            // skipped.
            Step failed = Step::End;
            if (!writer->begin()) {
                failed = Step::Begin;
            } else if (!writer->frame(frame, *c.frame, 1)) {
                failed = Step::Frame;
            } else if (writer->end()) {
                ADD_FAILURE() << c.name << ": no step failed";
                continue;
            }
            EXPECT_EQ(failed, c.failsAt) << c.name << ", mode " << static_cast<int>(mode);
            // Cleaning up must work after a failure at each of these steps, including one in
            // begin.
            writer->discard();
        }
    }
    // The writer does not create a missing folder on the user's behalf.
    EXPECT_FALSE(std::filesystem::exists(dir.file("no such folder")));
    EXPECT_TRUE(leftovers(dir.root()).empty());
}

// Where the system's C compiler lives, or "" when there is none.
std::string findCompiler() {
    const char* path = std::getenv("PATH");
    // getenv gives null when PATH is not set, and a stream cannot be built from that; an empty
    // text simply yields no folders.
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // An empty entry in PATH means the current folder, which is not searched here.
        if (dir.empty()) continue;
        const std::string candidate = dir + "/cc";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// Single quotes keep a path with spaces as one argument in the shell; the path itself must hold no
// single quote.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

// A C client reads LCDData exactly as the raw file holds the same frames.
TEST(DataFile, CompiledArrayEqualsRawFile) {
    const std::string cc = findCompiler();
    // A machine without a compiler skips the test instead of failing it.
    if (cc.empty()) GTEST_SKIP() << "no C compiler (cc) on PATH";

    ScratchDir dir;
    std::vector<Bytes> frames;
    // The sizes lie around the 30-byte line, where a break could cost or double a comma; the frame
    // added after them holds each byte value from 0 to 255 once.
    for (size_t n : {1, 29, 30, 31, 60, 256}) frames.push_back(sampleBytes(n));
    Bytes all(256);
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i);
    frames.push_back(all);

    ConvertJob job;
    setJob(job, dir.file("frames.c"), "c", RunMode::ConvertNew);
    writeRun(job, frames);
    setJob(job, dir.file("frames.bin"), "bin", RunMode::ConvertNew);
    writeRun(job, frames);

    // The program includes the array's text instead of linking to it, so sizeof sees the full
    // array. It writes in binary mode, which keeps bytes such as 0x0A unchanged, and returns
    // nonzero if a step fails.
    writeFile(dir.file("main.c"),
              "#include <stdio.h>\n"
              "#include \"frames.c\"\n"
              "int main(int argc, char** argv) {\n"
              "    if (argc != 2) return 3;\n"
              "    FILE* f = fopen(argv[1], \"wb\");\n"
              "    if (!f) return 1;\n"
              "    if (fwrite(LCDData, 1, sizeof LCDData, f) != sizeof LCDData) return 2;\n"
              "    return fclose(f) != 0;\n"
              "}\n");
    const std::string program = dir.file("dump");
    // C99 is the first standard with // comments, which the frame labels use. -Werror turns a mere
    // warning about the written text into a failed test.
    const std::string compile = quoted(cc) + " -std=c99 -Wall -Wextra -Werror -o " +
                                quoted(program) + " " + quoted(dir.file("main.c"));
    ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
    const std::string run = quoted(program) + " " + quoted(dir.file("dumped.bin"));
    ASSERT_EQ(std::system(run.c_str()), 0) << run;

    const std::string raw = readText(dir.file("frames.bin"));
    size_t total = 0;
    for (const Bytes& f : frames) total += f.size();
    // 1 + 29 + 30 + 31 + 60 + 256 + 256 = 663 bytes. Checking the length against the frames first
    // keeps the comparison below from passing on two files that are short in the same way.
    EXPECT_EQ(raw.size(), total);
    EXPECT_EQ(readText(dir.file("dumped.bin")), raw);
}

}  // namespace
