/*
 * Puts a Problem into words and into an exit status, both chosen by its code. problemText builds
 * the sentence from the fields that the code uses, with small helpers for wordings that recur; the
 * clash codes go on to clashText, which names the files' parts in the run through roleText.
 * exitCodeOf switches over the same codes on its own, so a new code has to be considered in both.
 * Nothing is printed or remembered here: the results depend on the Problem passed in and, for
 * system errors, on strerror's wording.
 */
#include "cli/cli_problem.h"

#include <cstdio>
#include <cstring>

#include "cli/cli_signals.h"

namespace {

std::string with(const Problem& p, const char* what) { return p.subject + ": " + what; }

// Takes the error number kept in the Problem, not the current errno, which later calls may have
// changed. Returning a std::string copies strerror's text before another call can overwrite it.
std::string systemText(int error) { return std::strerror(error); }

// With subject out.h, what "frames", amount 5000 and limit 4096 it reads "out.h: the frames would
// take 5000 bytes, more than the 4096 allowed".
std::string overText(const Problem& p, const char* what) {
    return p.subject + ": the " + what + " would take " + std::to_string(p.amount) +
           " bytes, more than the " + std::to_string(p.limit) + " allowed";
}

std::string atFrame(const Problem& p, const char* what) {
    return std::string(what) + " at frame " + std::to_string(p.at) + " of " +
           std::to_string(p.count);
}

// Names the file that cannot be written, then what stands in its way. The other path is added only
// when it is spelled differently: "cannot write the output a.gif: it is the source ./a.gif, which
// the run reads", but just "it is the source" when both say a.gif. Standard input gets no path. Of
// the codes problemText sends here, only ClashLinkLoop reaches the default.
std::string clashText(const Problem& p) {
    std::string text = std::string("cannot write ") + roleText(p.role) + " " + p.subject + ": ";
    switch (p.code) {
        case ProblemCode::ClashIsRead:
        case ProblemCode::ClashWrittenTwice:
            text += std::string("it is ") + roleText(p.otherRole);
            if (p.where != p.subject && p.otherRole != FileRole::StandardInput)
                text += " " + p.where;
            if (p.code == ProblemCode::ClashIsRead) text += ", which the run reads";
            break;
        case ProblemCode::ClashNotOurs:
            text += "a file of that name is there that Glyphex did not write";
            break;
        default:
            text += "it is a loop of symbolic links";
            break;
    }
    return text;
}

}  // namespace

// Returns string literals, so callers may keep the pointer. The switch has no default, which lets
// a compiler warn when a role is added without its words.
const char* roleText(FileRole role) {
    switch (role) {
        case FileRole::Source:
            return "the source";
        case FileRole::SourcePicture:
            return "a picture of the source";
        case FileRole::StandardInput:
            return "standard input";
        case FileRole::SettingsRead:
            return "the settings file";
        case FileRole::Data:
            return "the data file";
        case FileRole::Output:
            return "the output";
        case FileRole::NumberedPicture:
            return "a numbered picture of the output";
        case FileRole::StreamHeader:
            return "the player's stream";
        case FileRole::Decoder:
            return "the decoder";
        case FileRole::Sketch:
            return "the player's sketch";
        case FileRole::SettingsSaved:
            return "the settings file";
    }
    return "a file";
}

// Which fields must be filled depends on the code: sysError for the system errors, amount and
// limit for the size limits, at and count for a damaged stream. Several sentences leave the
// subject out, so the caller's context has to say which file is meant.
std::string problemText(const Problem& p) {
    using C = ProblemCode;
    switch (p.code) {
        case C::System:
            return p.subject + ": " + systemText(p.sysError);
        case C::Stopped:
            return with(p, "stopped");
        case C::StoppedForReader:
            return with(p, "stopped while waiting for a reader");
        case C::StoppedForLock:
            return with(p, "stopped while waiting for another run's lock");
        case C::AlreadyThere:
            return with(p, "is there already, and this run may only make new files");
        case C::LinkLoop:
            return with(p, "is a loop of symbolic links");
        case C::IsFolder:
            return with(p, "is a folder");
        case C::NotWritable:
            return with(p, "the output is not writable");
        case C::NotOpen:
            return with(p, "not open");
        case C::ReaderClosed:
            return with(p, "the reader closed the output early");
        case C::NotPatchable:
            return with(p, "cannot be written over");
        case C::NothingToLand:
            return with(p, "nothing to land");
        case C::NotWritten:
            return with(p, "cannot be written");
        case C::AppendCopy:
            return "cannot copy " + p.subject + " for appending: " + systemText(p.sysError);
        case C::SpoolUnmade:
            return "cannot make a temporary file for the stream: " + systemText(p.sysError);
        case C::SpoolUnwritable:
            return "cannot write the stream's temporary file: " + systemText(p.sysError);
        case C::SpoolUnreadable:
            return "cannot read the stream's temporary file back: " + systemText(p.sysError);
        case C::FramesOverLimit:
            return overText(p, "frames");
        case C::StreamOverLimit:
            return overText(p, "stream");
        case C::StreamNoAppend:
            return with(p, "a compressed stream cannot be appended to");
        case C::StreamFrameTooLarge:
            return "a compressed stream holds frames of at most " + std::to_string(p.limit) +
                   " bytes, not " + std::to_string(p.amount);
        case C::StreamTooManyFrames:
            return p.subject + ": a compressed stream holds at most " + std::to_string(p.limit) +
                   " frames";
        case C::StreamTooLarge:
            return with(p, "a compressed stream holds at most 4 GB");
        case C::FrameRefused:
            return "a frame not of the output's size, or no rule to pack it by";
        case C::ClashIsRead:
        case C::ClashWrittenTwice:
        case C::ClashNotOurs:
        case C::ClashLinkLoop:
            return clashText(p);
        case C::NotAStream:
            return "not a frame stream this version reads";
        case C::StreamDeclaresTooMuch:
            // The size of one frame is worked back from the total: 10 frames and 10240 bytes give
            // 1024 each. A count of 0 prints 0 instead of dividing by it.
            return "declares " + std::to_string(p.count) + " frames of " +
                   std::to_string(p.count == 0 ? 0 : p.amount / p.count) + " bytes, " +
                   std::to_string(p.amount) + " bytes, more than the " + std::to_string(p.limit) +
                   " allowed";
        case C::StreamTruncated:
            return atFrame(p, "truncated");
        case C::StreamCorrupt:
            return atFrame(p, "corrupt");
        case C::StreamPutRefused:
            return "the frames were no longer taken";
        case C::PictureTooLarge: {
            char text[160];
            // Multiplying as double keeps the product of two large sides from wrapping: 20000 x
            // 15000 shows as 300.0 megapixels. The limit is divided as an integer, so a part of a
            // megapixel is dropped from it.
            std::snprintf(text, sizeof text,
                          " is %u x %u pixels (%.1f megapixels), over the limit of %llu megapixels",
                          p.width, p.height, double(p.width) * p.height / 1e6,
                          static_cast<unsigned long long>(p.limit / 1'000'000));
            // The subject is joined outside the fixed buffer, so a long path is not cut short.
            return p.subject + text;
        }
        case C::DataUnreadable:
            return "cannot read " + p.subject;
        case C::DataNotAFile:
            return p.subject + " is not a regular file";
        case C::DataTooLarge:
            // Shifting by 20 divides by 1048576, so a limit of 67108864 bytes reads as 64 MB; any
            // remainder is dropped.
            return p.subject + " is larger than " + std::to_string(p.limit >> 20) + " MB";
        case C::DataNoArray:
            return p.subject + " holds no C array of byte values";
        case C::DataNoSuchArray:
            return p.subject + " holds no array named " + p.where;
    }
    // Reached only by a value that has no case above.
    return p.subject + ": failed";
}

// The default makes 1 the answer for any code not listed, and it also keeps a compiler from
// pointing out a new one. ClashLinkLoop takes that path, as LinkLoop does, while the other three
// clashes give 2.
int exitCodeOf(const Problem& p) {
    using C = ProblemCode;
    switch (p.code) {
        case C::ReaderClosed:
            return kExitReaderClosed;
        case C::FramesOverLimit:
        case C::StreamOverLimit:
        case C::ClashIsRead:
        case C::ClashWrittenTwice:
        case C::ClashNotOurs:
        case C::NotAStream:
        case C::StreamDeclaresTooMuch:
        case C::StreamTruncated:
        case C::StreamCorrupt:
        case C::PictureTooLarge:
        case C::DataNotAFile:
        case C::DataTooLarge:
        case C::DataNoArray:
        case C::DataNoSuchArray:
            return 2;
        default:
            return 1;
    }
}
