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

#include "types/file_role.h"
#include "types/problem.h"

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

// The first reason the run may not write its files, as a Problem about the
// written file (subject, role) and, for ClashIsRead and ClashWrittenTwice, the
// file it is (where, otherRole); ClashNotOurs, ClashLinkLoop. replaceAny: a
// file beside the output is replaced whoever wrote it.
Result<void> checkRunFiles(const RunFiles& files, bool replaceAny = false);

// Whether the file at path was written by this program, by its first line.
bool writtenByUs(const std::string& path);

// The numbered pictures of the set for path that are there now, as paths in
// its folder, in no particular order.
std::vector<std::string> numberedSetMembers(const std::string& path, const std::string& extension);
