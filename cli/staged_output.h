#pragma once
// Where a conversion writes. A regular file, or a name not taken yet, is written
// through a temporary file of the run's own in the same folder, renamed over the
// target only when the run succeeds: a failed or interrupted run never touches
// the target, and two runs to one path each leave a complete file (the last
// rename wins). An append copies the old content into the temporary file first.
// Devices, pipes and the /dev and /proc names of open descriptors are written
// directly, opened for appending so nothing the shell set up is truncated.
#include <cstdint>
#include <optional>
#include <string>

class StagedOutput {
public:
    StagedOutput() = default;
    ~StagedOutput();  // removes a temporary file that was not committed
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // Makes the temporary file (a copy of the target for an append). False with
    // the reason in error when it cannot be made.
    bool open(const std::string& target, bool append, std::string& error);

    // The path the run writes to: the temporary file, or the target itself.
    const std::string& writePath() const { return direct_ ? target_ : temp_; }
    // The target is written directly (a device, a pipe, a descriptor's name).
    bool direct() const { return direct_; }
    // The run must open writePath for appending rather than empty it.
    bool keepContent() const { return direct_ || append_; }

    // Renames the temporary file over the target. False with the reason in error.
    bool commit(std::string& error);
    // Removes the temporary file; the target stays as it was.
    void discard();

    // The bytes the run has added to what the file held; nothing when the
    // output is not a regular file (a pipe, a device), which cannot tell.
    std::optional<uintmax_t> bytesAdded() const;

private:
    std::string target_;  // symbolic links resolved: a link is written through
    std::string temp_;
    bool direct_ = false;
    bool append_ = false;
    uintmax_t before_ = 0;
};

// The path a temporary file of a run in progress has (empty when there is none),
// as a C string a signal handler may unlink.
const char* stagedTempPath();
