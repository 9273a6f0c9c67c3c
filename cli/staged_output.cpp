#include "cli/staged_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The temporary file of the run in progress, for a signal handler to remove.
// The handler reads the text only while tempValid is set, and it is set only
// once the text is whole.
char tempText[4096];
volatile std::sig_atomic_t tempValid = 0;

void registerTemp(const std::string& path) {
    tempValid = 0;
    if (path.size() >= sizeof tempText) return;
    std::memcpy(tempText, path.c_str(), path.size() + 1);
    tempValid = 1;
}

void forgetTemp() { tempValid = 0; }

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string reason(const std::string& path) { return path + ": " + std::strerror(errno); }

// Copies what the target holds into the temporary file; the bytes copied in size.
bool copyInto(const std::string& from, int to, uintmax_t& size, std::string& error) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = reason(from);
        return false;
    }
    char buffer[1 << 16];
    size = 0;
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = reason(from);
            ::close(in);
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                error = "cannot copy " + from + " for appending: " + std::strerror(errno);
                ::close(in);
                return false;
            }
            done += put;
        }
        size += static_cast<uintmax_t>(got);
    }
    ::close(in);
    return true;
}

}  // namespace

const char* stagedTempPath() { return tempValid ? tempText : ""; }

StagedOutput::~StagedOutput() { discard(); }

bool StagedOutput::open(const std::string& target, bool append, std::string& error) {
    target_ = target;
    append_ = append;
    // Names of open descriptors (/dev/stdout, /proc/self/fd/1) resolve to the
    // file a shell redirected; renaming over that file would replace what the
    // shell holds open.
    if (startsWith(target, "/dev/") || startsWith(target, "/proc/")) {
        direct_ = true;
        return true;
    }
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        error = target + ": is a folder";
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        direct_ = true;
        return true;
    }
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec) target_ = resolved.string();
    }

    const fs::path targetPath(target_);
    const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : ".";
    // Hidden and named after the target, so a leftover (after a power cut) is
    // recognisable; mkstemp creates it with O_EXCL, so no two runs share one.
    // The name is shortened so the 17 added bytes keep it within NAME_MAX.
    const std::string name = targetPath.filename().string().substr(0, 200);
    std::string pattern = (folder / ("." + name + ".glyphex-XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = reason(target);
        return false;
    }
    temp_ = pattern;
    registerTemp(temp_);

    // The new file gets the old one's permissions, or the usual ones of a new
    // file rather than mkstemp's owner-only 0600.
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // The owner too, where we may set it (as root, or the group as a member);
    // failing to is no error. Before the mode, since a change of owner clears
    // the set-id bits.
    if (exists) {
        const int owned = ::fchown(fd, st.st_uid, st.st_gid);
        static_cast<void>(owned);
    }
    bool ok = ::fchmod(fd, mode) == 0;
    if (!ok) error = reason(temp_);
    if (ok && append && exists) ok = copyInto(target_, fd, before_, error);
    if (::close(fd) != 0 && ok) {
        error = reason(temp_);
        ok = false;
    }
    if (!ok) discard();
    return ok;
}

bool StagedOutput::commit(std::string& error) {
    if (direct_ || temp_.empty()) return true;
    // On disk before the rename, so a crash right after it cannot leave an
    // empty file where the old one was.
    const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        error = reason(target_);
        discard();
        return false;
    }
    forgetTemp();
    temp_.clear();
    return true;
}

void StagedOutput::discard() {
    if (temp_.empty()) return;
    forgetTemp();
    ::unlink(temp_.c_str());
    temp_.clear();
}

std::optional<uintmax_t> StagedOutput::bytesAdded() const {
    std::error_code ec;
    const std::string& path = temp_.empty() ? target_ : temp_;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return size >= before_ ? size - before_ : 0;
}
