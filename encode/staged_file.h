#pragma once
// One file a run writes, opened once for the whole run. A regular file, or a
// name not taken yet, is written through a temporary file of the run's own in
// the same folder and renamed over the target only when the run lands it: a
// failed or interrupted run never touches the target, and two runs to one
// path each leave a complete file (the last rename wins). An append copies
// the old content into the temporary file first, holding an advisory lock on
// the target (on its folder while there is none yet) until it lands, so
// concurrent appends each add their frames, also to a file not made yet.
// Devices, pipes, sockets and the names of open descriptors (/dev/stdout,
// /proc/self/fd/1) are written directly, opened once for appending so
// nothing the shell set up is truncated.
#include <signal.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "types/problem.h"

class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile();  // discards what was not landed
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Makes the temporary file (a copy of the target for an append) or opens
    // the device. A named pipe is waited on until a reader opens it or cancel
    // (when given) is set.
    // newOnly: the target must not be there, and the rename will not replace
    // one made meanwhile.
    Result<void> open(const std::string& target, bool append,
                      const std::atomic<bool>* cancel = nullptr, bool newOnly = false);
    // The temporary file's name ends in suffix (".png"), for a writer that
    // picks its format by the name. Before open.
    void nameTemporaryWith(const std::string& suffix) { suffix_ = suffix; }
    // Writes every byte, or says why not (a full disk, a closed pipe).
    Result<void> write(const void* data, size_t size);
    // Writes size bytes over what this run wrote from offset on (a count
    // known only at the end); only a staged file, not a device or pipe.
    Result<void> patch(uintmax_t offset, const void* data, size_t size);
    // The last write failed because the pipe's reader had closed it.
    bool readerGone() const { return readerGone_; }
    // Flushes the temporary file to disk and renames it over the target.
    // On a failure the temporary file is removed.
    Result<void> land();
    // Removes the temporary file; the target stays as it was.
    void discard();

    // The target is written directly (a device, a pipe, a descriptor's name).
    bool direct() const { return direct_; }
    const std::string& target() const { return target_; }
    const std::string& tempPath() const { return temp_; }
    // The bytes this run wrote; nothing for a target that is not a regular file.
    std::optional<uintmax_t> bytesAdded() const;

private:
    void closeFd();

    std::string target_;  // symbolic links resolved: a link is written through
    std::string temp_;
    std::string suffix_;
    int slot_ = -1;  // temp_'s place among what removeStagingNow removes
    int fd_ = -1;
    int lockFd_ = -1;  // the target, or its folder while there is none, locked for an append
    bool direct_ = false;
    bool newOnly_ = false;
    uintmax_t written_ = 0;
    uintmax_t copied_ = 0;  // what an append copied in before this run's bytes
    bool readerGone_ = false;
};

// Writes a whole file (a settings file, unpack's frames) through a
// StagedFile. On a failure the target is as it was. cancel, when set, ends a
// wait for a pipe's reader and stops the writing.
Result<void> writeFileStaged(const std::string& target, const std::string& text,
                             const std::atomic<bool>* cancel = nullptr);

// Writes a file through a writer that takes a path (a picture codec, which
// picks its format by the name's extension): write is handed a temporary file
// of target's extension beside it, which replaces target once write returns
// true (NotWritten: write's own failure); on a failure the target is as it
// was. A device or pipe is handed to write as it is.
Result<void> writeStagedThrough(const std::string& target,
                                const std::function<bool(const std::string& path)>& write);

// Whether two paths name one file (through links of any kind); two paths of
// which neither is there yet are one when they resolve to one name.
bool sameFile(const std::string& a, const std::string& b);

// The file path names once symbolic links are followed, also when it is not
// there yet, so a dangling link is written through rather than replaced.
std::string throughLinks(const std::string& path);

// Renames from to to unless to is taken (false, errno EEXIST), atomically.
bool renameWithoutReplacing(const std::string& from, const std::string& to);

// The file a StagedFile writes for target: absolute, with links (a dangling
// one too) and dots resolved.
std::string resolvedTarget(const std::string& target);

// Whether a StagedFile writes target directly (a device, a pipe, a
// descriptor's name) rather than through a temporary file.
bool writtenDirectly(const std::string& target);

// A process that has to leave at once (a second Ctrl-C) first removes what
// its runs have staged: every temporary file and staging folder in progress,
// with what the folders hold. Async-signal-safe; once called, nothing more is
// staged.
void removeStagingNow();
// Brackets the landing of files that go together (numbered pictures, a
// stream with its decoder): the thread takes no stop signal meanwhile, and a
// process leaving at once waits for the landing, so they land all or none.
class LandingTogether {
public:
    LandingTogether();
    ~LandingTogether();
    LandingTogether(const LandingTogether&) = delete;
    LandingTogether& operator=(const LandingTogether&) = delete;

private:
    sigset_t before_;
};

// Adds a path of one's own (a folder with what it holds) to what
// removeStagingNow removes, until keepOnLeaving; the slot, or -1 when none is free.
int removeOnLeaving(const std::string& path, bool folder);
void keepOnLeaving(int slot);

// Makes a hidden folder of the run's own beside target for files landed
// together (".NAME.glyphex-XXXXXX"), known to removeStagingNow until
// keepOnLeaving(slot). The folder's path.
Result<std::string> makeStagingFolder(const std::string& target, int& slot);
// Writes a whole file into a staging folder; refused once the process leaves.
Result<void> writeWholeFile(const std::string& path, const std::string& bytes);
