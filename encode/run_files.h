#pragma once
// The files one run reads and the files it will write, compared once before
// anything is written, by identity (device and inode, through links of any
// kind): no file a run writes may be one it reads, no file may be written
// twice by one run, and a file beside the output that an earlier run of ours
// did not write is not replaced unless asked.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class FileRole {
    // read
    Source,         // the source file, or standard input as spooled
    SourcePicture,  // one picture of a numbered sequence
    StandardInput,  // a file the shell fed in
    SettingsRead,   // --settings
    Data,           // what unpack or view reads
    // written
    Output,           // the path asked for
    NumberedPicture,  // one of the numbered set beside the output
    StreamHeader,     // a player's stream, in the player's folder
    Decoder,          // glyphex_stream.h beside a stream in C text
    Sketch,           // a player's .ino
    SettingsSaved,    // --save-settings
};

// The words for a role, as a problem names it: "the source", "the decoder".
const char* roleText(FileRole role);

class RunFiles {
public:
    // A file the run reads; nothing when it is not there (reading it fails
    // on its own).
    void reads(const std::string& path, FileRole role);
    // The file open as descriptor fd, when it is a regular file.
    void readsDescriptor(int fd, const std::string& name, FileRole role);
    // A file the run writes. oursOnly: a file beside the output that is
    // replaced only when this program wrote it (by its first line).
    void writes(const std::string& path, FileRole role, bool oursOnly = false);
    // The numbered set of pictures for output path (picture_files.h), which
    // a run replaces as a whole: every file of it is written or removed.
    void writesNumberedSet(const std::string& path, const std::string& extension);
    // Everything other reads and writes, added to these.
    void take(const RunFiles& other);

    struct Read {
        std::string path;
        FileRole role;
        uint64_t device, inode;
    };
    struct Write {
        std::string path;
        FileRole role;
        bool oursOnly;
    };
    struct Set {
        std::string path, extension;
    };
    const std::vector<Read>& readFiles() const { return reads_; }
    const std::vector<Write>& writtenFiles() const { return writes_; }
    const std::vector<Set>& sets() const { return sets_; }

private:
    std::vector<Read> reads_;
    std::vector<Write> writes_;
    std::vector<Set> sets_;
};

struct FileClash {
    enum class Kind {
        IsRead,        // the written file is one the run reads
        WrittenTwice,  // two of the run's files are one
        NotOurs,       // a file beside the output that this program did not write
        LinkLoop,      // the name is a loop of symbolic links
    } kind;
    std::string path;  // the written file, as named
    FileRole role;
    std::string otherPath;  // the file it is, as named; IsRead and WrittenTwice
    FileRole otherRole = FileRole::Output;
};

// The first reason the run may not write its files, or nothing. replaceAny:
// a file beside the output is replaced whoever wrote it.
std::optional<FileClash> firstClash(const RunFiles& files, bool replaceAny = false);

// One line that says what clashes: "cannot write the output o.bin: it is the
// source clip.avi". The refusal is the front end's to word around it.
std::string clashText(const FileClash& clash);

// Whether the file at path was written by this program, by its first line.
bool writtenByUs(const std::string& path);

// The numbered pictures of the set for path that are there now, as paths in
// its folder, in no particular order.
std::vector<std::string> numberedSetMembers(const std::string& path, const std::string& extension);
