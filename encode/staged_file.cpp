#include "encode/staged_file.h"

#include <fcntl.h>
#include <sys/file.h>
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

void forgetTemp(const std::string& path) {
    if (tempValid && path == tempText) tempValid = 0;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string reason(const std::string& path) { return path + ": " + std::strerror(errno); }

// Names of open descriptors resolve to the file a shell redirected; renaming
// over that file would replace what the shell holds open.
bool namesDescriptor(const std::string& path) {
    for (const char* name : {"/dev/stdout", "/dev/stderr", "/dev/stdin"})
        if (path == name) return true;
    if (startsWith(path, "/dev/fd/") || startsWith(path, "/proc/self/fd/") ||
        startsWith(path, "/proc/thread-self/fd/"))
        return true;
    if (!startsWith(path, "/proc/")) return false;
    size_t i = 6;
    while (i < path.size() && path[i] >= '0' && path[i] <= '9') ++i;
    return i > 6 && path.compare(i, 4, "/fd/") == 0;
}

}  // namespace

std::string throughLinks(const std::string& path) {
    fs::path current(path);
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(current, ec)); ++hops) {
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) break;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current.string();
}

namespace {

bool writeAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    for (size_t done = 0; done < size;) {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// Copies what the target holds into the temporary file; the bytes copied in size.
bool copyInto(int from, const std::string& fromPath, int to, uintmax_t& size, std::string& error) {
    char buffer[1 << 16];
    size = 0;
    if (::lseek(from, 0, SEEK_SET) < 0) {
        error = reason(fromPath);
        return false;
    }
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = reason(fromPath);
            return false;
        }
        if (!writeAll(to, buffer, static_cast<size_t>(got))) {
            error = "cannot copy " + fromPath + " for appending: " + std::strerror(errno);
            return false;
        }
        size += static_cast<uintmax_t>(got);
    }
}

// Takes an exclusive lock on fd. It is tried again and again rather than
// waited for in the kernel, so a stop ends the wait on whichever thread the
// signal lands. False with errno EINTR when cancelled.
bool lockWaiting(int fd, const std::atomic<bool>* cancel) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (cancel && cancel->load()) {
            errno = EINTR;
            return false;
        }
        ::usleep(5000);
    }
}

// Opens and locks what an append adds to. The lock is taken on the file the
// name holds once it is taken: a run that landed meanwhile replaced it, so the
// lock is taken again on the new one. While there is no file yet, the folder
// is locked instead until the run lands: the first run then makes the file
// and the others wait to add to it. exists says which; st is the file's.
// -1 with the reason in error; -1 with no error where the folder cannot be
// locked (a file system without flock on folders): the run goes on unlocked.
int lockForAppend(const std::string& target, const std::string& folder, bool& exists,
                  struct stat& st, std::string& error, const std::atomic<bool>* cancel) {
    const auto refuse = [&](int fd) {
        error = errno == EINTR ? target + ": stopped while waiting for another run's lock"
                               : reason(target);
        if (fd >= 0) ::close(fd);
        return -1;
    };
    for (;;) {
        const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (errno != ENOENT) return refuse(-1);
            const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir < 0) return refuse(-1);
            if (!lockWaiting(dir, cancel)) {
                if (errno == EINTR) return refuse(dir);
                ::close(dir);
                exists = false;
                return -1;
            }
            if (::stat(target.c_str(), &st) == 0) {  // made while this run waited
                ::close(dir);
                continue;
            }
            exists = false;
            return dir;
        }
        if (!lockWaiting(fd, cancel)) return refuse(fd);
        struct stat named {};
        if (::fstat(fd, &st) == 0 && ::stat(target.c_str(), &named) == 0 &&
            st.st_dev == named.st_dev && st.st_ino == named.st_ino) {
            exists = true;
            return fd;
        }
        ::close(fd);
    }
}

// Opens a device or pipe for appending, once for the whole run. A named pipe
// blocks its writer until a reader comes; it is opened without blocking and
// tried again, so a stop ends the wait. -1 with errno EINTR when cancelled.
int openDirect(const std::string& path, const std::atomic<bool>* cancel) {
    struct stat st {};
    const bool fifo = ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    if (!fifo) return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    for (;;) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO && errno != EINTR) return -1;
        if (cancel && cancel->load()) {
            errno = EINTR;
            return -1;
        }
        ::usleep(10000);
    }
}

}  // namespace

const char* stagedTempPath() { return tempValid ? tempText : ""; }

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    const bool aThere = ::stat(a.c_str(), &sa) == 0, bThere = ::stat(b.c_str(), &sb) == 0;
    if (aThere && bThere) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (aThere || bThere) return false;
    // Neither is there yet: the same name once links and dots are resolved.
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(fs::absolute(throughLinks(a)), ea);
    const fs::path cb = fs::weakly_canonical(fs::absolute(throughLinks(b)), eb);
    return !ea && !eb && ca == cb;
}

StagedFile::~StagedFile() { discard(); }

void StagedFile::closeFd() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool StagedFile::open(const std::string& target, bool append, std::string& error,
                      const std::atomic<bool>* cancel) {
    discard();
    target_ = target;
    written_ = 0;
    copied_ = 0;
    direct_ = false;
    if (namesDescriptor(target)) {
        direct_ = true;
    } else {
        target_ = throughLinks(target);
        struct stat st {};
        // Renaming over the last link of a loop would put a file in its place.
        if (::stat(target_.c_str(), &st) != 0 && errno == ELOOP) {
            error = target + ": is a loop of symbolic links";
            return false;
        }
        if (::stat(target_.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                error = target + ": is a folder";
                return false;
            }
            direct_ = !S_ISREG(st.st_mode);
        }
    }
    if (direct_) {
        fd_ = openDirect(target_, cancel);
        if (fd_ < 0) {
            error = errno == EINTR ? target + ": stopped while waiting for a reader" : reason(target);
            return false;
        }
        return true;
    }

    const fs::path targetPath(target_);
    const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : ".";
    struct stat st {};
    bool exists = ::stat(target_.c_str(), &st) == 0;
    bool lockedFile = false;
    if (append) {
        lockFd_ = lockForAppend(target_, folder.string(), exists, st, error, cancel);
        if (lockFd_ < 0 && !error.empty()) return false;
        lockedFile = lockFd_ >= 0 && exists;
    }
    // Renaming over a file needs only the folder's permission; a file its
    // user may not write is not ours to replace.
    if (exists && ::access(target_.c_str(), W_OK) != 0) {
        error = target + ": the output is not writable";
        discard();
        return false;
    }

    // Hidden and named after the target, so a leftover (after a power cut) is
    // recognisable; mkstemp creates it with O_EXCL, so no two runs share one.
    // The name is shortened so the 17 added bytes keep it within NAME_MAX.
    const std::string name = targetPath.filename().string().substr(0, 200);
    std::string pattern = (folder / ("." + name + ".glyphex-XXXXXX" + suffix_)).string();
    fd_ = ::mkostemps(pattern.data(), static_cast<int>(suffix_.size()), O_CLOEXEC);
    if (fd_ < 0) {
        error = reason(target);
        discard();
        return false;
    }
    temp_ = pattern;
    registerTemp(temp_);

    // The new file gets the old one's permissions, or the usual ones of a new
    // file rather than mkstemp's owner-only 0600.
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
        // The owner too, where we may set it (as root, or the group as a
        // member); failing to is no error. Before the mode, since a change of
        // owner clears the set-id bits.
        const int owned = ::fchown(fd_, st.st_uid, st.st_gid);
        static_cast<void>(owned);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd_, mode) == 0;
    if (!ok) error = reason(temp_);
    copied_ = 0;
    if (ok && lockedFile) ok = copyInto(lockFd_, target_, fd_, copied_, error);
    if (!ok) discard();
    return ok;
}

bool StagedFile::write(const void* data, size_t size, std::string& error) {
    if (fd_ < 0) {
        error = target_ + ": not open";
        return false;
    }
    if (!writeAll(fd_, data, size)) {
        error = reason(target_);
        return false;
    }
    written_ += size;
    return true;
}

bool StagedFile::patch(uintmax_t offset, const void* data, size_t size, std::string& error) {
    if (fd_ < 0 || direct_ || offset + size > written_) {
        error = target_ + ": cannot be written over";
        return false;
    }
    const auto* bytes = static_cast<const char*>(data);
    for (size_t done = 0; done < size;) {
        const ssize_t put = ::pwrite(fd_, bytes + done, size - done,
                                     static_cast<off_t>(copied_ + offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            error = reason(target_);
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

bool StagedFile::land(std::string& error) {
    if (direct_) {
        const bool closed = fd_ < 0 || ::close(fd_) == 0;
        fd_ = -1;
        if (!closed) error = reason(target_);
        return closed;
    }
    if (temp_.empty()) {
        error = target_ + ": nothing to land";
        return false;
    }
    // On disk before the rename, so a crash right after it cannot leave an
    // empty file where the old one was; a full disk may show only here.
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        error = reason(target_);
        discard();
        return false;
    }
    forgetTemp(temp_);
    temp_.clear();
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    return true;
}

void StagedFile::discard() {
    closeFd();
    if (!temp_.empty()) {
        forgetTemp(temp_);
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

std::optional<uintmax_t> StagedFile::bytesAdded() const {
    if (direct_) {
        struct stat st {};
        if (fd_ >= 0 ? ::fstat(fd_, &st) != 0 : ::stat(target_.c_str(), &st) != 0) return {};
        if (!S_ISREG(st.st_mode)) return std::nullopt;
    }
    return written_;
}

bool writeFileStaged(const std::string& target, const std::string& text, std::string& error) {
    StagedFile file;
    return file.open(target, false, error) && file.write(text.data(), text.size(), error) &&
           file.land(error);
}

bool writeStagedThrough(const std::string& target,
                        const std::function<bool(const std::string& path)>& write,
                        std::string& error) {
    StagedFile file;
    const std::string name = fs::path(target).filename().string();
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= 16)
        file.nameTemporaryWith(name.substr(dot));
    if (!file.open(target, false, error)) return false;
    if (!write(file.direct() ? file.target() : file.tempPath())) {
        error = target + ": cannot be written";
        return false;
    }
    return file.land(error);
}
