// glyphex-cli's words and exit status for every Problem the core can return.
#include "cli/cli_problem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "cli/cli_signals.h"

namespace {

// A problem of code with every field filled, so any word left out of a
// wording, or a field read for the wrong code, shows.
Problem filled(ProblemCode code) {
    // The path given here is the subject, the file most wordings open with or name as the output.
    Problem p(code, "/out/o.bin");
    // A second path that differs from the subject, so a wording that mixes the two up fails. It
    // isn't a path for every code: DataNoSuchArray puts the name of the array looked for here.
    p.where = "/in/clip.mp4";
    p.sysError = ENOSPC;
    // The amount lies above the limit so that "3000 bytes, more than the 2000 allowed" reads true.
    // It also divides evenly by count: StreamDeclaresTooMuch says 10 frames of 300 bytes, and 300
    // is in no field, only in 3000 / 10. Change one of these numbers and the expected texts change
    // with it.
    p.amount = 3000;
    p.limit = 2000;
    // Said as it stands, with nothing added: "frame 7 of 10".
    p.at = 7;
    p.count = 10;
    // 12000 x 12000 is 144,000,000 pixels, said as 144.0 megapixels. PictureTooLarge reads the
    // same limit of 2000 as pixels, which comes to 0 in whole megapixels.
    p.width = 12000;
    p.height = 12000;
    p.role = FileRole::Output;
    p.otherRole = FileRole::Source;
    return p;
}

// Each code gets the same field values, so two texts can't differ merely because their problems
// were filled differently. The set outlives the loop, which compares each code with all those
// before it.
TEST(CliProblem, EveryCodeHasItsOwnWords) {
    std::set<std::string> seen;
    for (const ProblemCode code : kProblemCodes) {
        const std::string text = problemText(filled(code));
        EXPECT_FALSE(text.empty()) << static_cast<int>(code);
        // Words that say only ": failed" give no cause, so they count as missing.
        EXPECT_EQ(text.find(": failed"), std::string::npos) << static_cast<int>(code) << ": " << text;
        // Two codes said alike would be one problem to the user.
        EXPECT_TRUE(seen.insert(text).second) << static_cast<int>(code) << ": " << text;
        // Status 0 would tell a calling script that the run succeeded.
        EXPECT_GE(exitCodeOf(filled(code)), 1) << static_cast<int>(code);
    }
}

TEST(CliProblem, EveryRoleHasItsWords) {
    // "a file" is too vague to tell one role from another, so no listed role may answer with it.
    // STRNE compares the characters, not the pointers.
    for (const FileRole role : kFileRoles)
        EXPECT_STRNE(roleText(role), "a file") << static_cast<int>(role);
}

// The codes that reach the user, as glyphex-cli has always said them, and the
// exit status each gives.
TEST(CliProblem, TheCodesThatReachTheUserKeepTheirWordsAndExitStatus) {
    struct Case {
        ProblemCode code;
        std::string text;
        int exit;
    };
    // The system's words vary by platform, so they are asked for, not typed in. The copy matters:
    // a later strerror call may overwrite the buffer this one returned.
    const std::string full = std::strerror(ENOSPC);
    const Case cases[] = {
        {ProblemCode::System, "/out/o.bin: " + full, 1},
        {ProblemCode::Stopped, "/out/o.bin: stopped", 1},
        {ProblemCode::StoppedForReader, "/out/o.bin: stopped while waiting for a reader", 1},
        {ProblemCode::StoppedForLock, "/out/o.bin: stopped while waiting for another run's lock", 1},
        {ProblemCode::AlreadyThere,
         "/out/o.bin: is there already, and this run may only make new files", 1},
        {ProblemCode::LinkLoop, "/out/o.bin: is a loop of symbolic links", 1},
        {ProblemCode::IsFolder, "/out/o.bin: is a folder", 1},
        {ProblemCode::NotWritable, "/out/o.bin: the output is not writable", 1},
        {ProblemCode::ReaderClosed, "/out/o.bin: the reader closed the output early",
         kExitReaderClosed},
        {ProblemCode::NotWritten, "/out/o.bin: cannot be written", 1},
        {ProblemCode::AppendCopy, "cannot copy /out/o.bin for appending: " + full, 1},
        {ProblemCode::SpoolUnmade, "cannot make a temporary file for the stream: " + full, 1},
        {ProblemCode::SpoolUnwritable, "cannot write the stream's temporary file: " + full, 1},
        {ProblemCode::SpoolUnreadable, "cannot read the stream's temporary file back: " + full, 1},
        {ProblemCode::FramesOverLimit,
         "/out/o.bin: the frames would take 3000 bytes, more than the 2000 allowed", 2},
        {ProblemCode::StreamOverLimit,
         "/out/o.bin: the stream would take 3000 bytes, more than the 2000 allowed", 2},
        {ProblemCode::StreamNoAppend, "/out/o.bin: a compressed stream cannot be appended to", 1},
        {ProblemCode::StreamFrameTooLarge,
         "a compressed stream holds frames of at most 2000 bytes, not 3000", 1},
        {ProblemCode::StreamTooManyFrames, "/out/o.bin: a compressed stream holds at most 2000 frames",
         1},
        {ProblemCode::StreamTooLarge, "/out/o.bin: a compressed stream holds at most 4 GB", 1},
        {ProblemCode::ClashIsRead,
         "cannot write the output /out/o.bin: it is the source /in/clip.mp4, which the run reads",
         2},
        {ProblemCode::ClashWrittenTwice,
         "cannot write the output /out/o.bin: it is the source /in/clip.mp4", 2},
        {ProblemCode::ClashNotOurs,
         "cannot write the output /out/o.bin: a file of that name is there that Glyphex did not "
         "write",
         2},
        {ProblemCode::ClashLinkLoop,
         "cannot write the output /out/o.bin: it is a loop of symbolic links", 1},
        {ProblemCode::NotAStream, "not a frame stream this version reads", 2},
        {ProblemCode::StreamDeclaresTooMuch,
         "declares 10 frames of 300 bytes, 3000 bytes, more than the 2000 allowed", 2},
        {ProblemCode::StreamTruncated, "truncated at frame 7 of 10", 2},
        {ProblemCode::StreamCorrupt, "corrupt at frame 7 of 10", 2},
        {ProblemCode::PictureTooLarge,
         "/out/o.bin is 12000 x 12000 pixels (144.0 megapixels), over the limit of 0 megapixels",
         2},
        {ProblemCode::DataUnreadable, "cannot read /out/o.bin", 1},
        {ProblemCode::DataNotAFile, "/out/o.bin is not a regular file", 2},
        {ProblemCode::DataNoArray, "/out/o.bin holds no C array of byte values", 2},
        {ProblemCode::DataNoSuchArray, "/out/o.bin holds no array named /in/clip.mp4", 2},
    };
    for (const Case& c : cases) {
        // Whole texts are compared, so a changed comma fails too. EXPECT lets the loop go on, and
        // one run shows every row that differs.
        EXPECT_EQ(problemText(filled(c.code)), c.text) << static_cast<int>(c.code);
        EXPECT_EQ(exitCodeOf(filled(c.code)), c.exit) << c.text;
    }
}

// A clash with standard input names no path: the shell fed it in.
TEST(CliProblem, AClashWithStandardInputNamesNoPath) {
    Problem p = filled(ProblemCode::ClashIsRead);
    // Only the role changes; where still holds /in/clip.mp4, so it must be the role that keeps the
    // path out of the words.
    p.otherRole = FileRole::StandardInput;
    EXPECT_EQ(problemText(p),
              "cannot write the output /out/o.bin: it is standard input, which the run reads");
    // Filled afresh, or the standard input role set above would carry over.
    p = filled(ProblemCode::ClashWrittenTwice);
    // When both paths are the same, the text names it once and ends at "the source".
    p.where = p.subject;
    EXPECT_EQ(problemText(p), "cannot write the output /out/o.bin: it is the source");
}

}  // namespace
