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
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile();  // discards what was not landed
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Makes the temporary file (a copy of the target for an append) or opens
    // the device. A named pipe is waited on until a reader opens it or cancel
    // (when given) is set. False with the reason in error.
    bool open(const std::string& target, bool append, std::string& error,
              const std::atomic<bool>* cancel = nullptr);
    // The temporary file's name ends in suffix (".png"), for a writer that
    // picks its format by the name. Before open.
    void nameTemporaryWith(const std::string& suffix) { suffix_ = suffix; }
    // Writes every byte; false with the reason (a full disk, a closed pipe).
    bool write(const void* data, size_t size, std::string& error);
    // Writes size bytes over what this run wrote from offset on (a count
    // known only at the end); only a staged file, not a device or pipe.
    bool patch(uintmax_t offset, const void* data, size_t size, std::string& error);
    // Flushes the temporary file to disk and renames it over the target.
    // False with the reason in error, the temporary file then removed.
    bool land(std::string& error);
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
    int fd_ = -1;
    int lockFd_ = -1;  // the target, or its folder while there is none, locked for an append
    bool direct_ = false;
    uintmax_t written_ = 0;
    uintmax_t copied_ = 0;  // what an append copied in before this run's bytes
};

// Writes a whole small file (a settings file) through a StagedFile. False
// with the reason in error; the target is then as it was.
bool writeFileStaged(const std::string& target, const std::string& text, std::string& error);

// Writes a file through a writer that takes a path (a picture codec, which
// picks its format by the name's extension): write is handed a temporary file
// of target's extension beside it, which replaces target once write returns
// true. False with the reason in error (written: write's own failure); the
// target is then as it was. A device or pipe is handed to write as it is.
bool writeStagedThrough(const std::string& target,
                        const std::function<bool(const std::string& path)>& write,
                        std::string& error);

// Whether two paths name one file (through links of any kind); two paths of
// which neither is there yet are one when they resolve to one name.
bool sameFile(const std::string& a, const std::string& b);

// The file path names once symbolic links are followed, also when it is not
// there yet, so a dangling link is written through rather than replaced.
std::string throughLinks(const std::string& path);

// The path of a temporary file of a run in progress (empty when there is
// none), as a C string a signal handler may unlink.
const char* stagedTempPath();
