#include "encode/staged_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/syscall.h>
#include <time.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

namespace {

// What is being staged, for removeStagingNow to remove when the process has
// to leave at once. A slot is claimed (1) while its text is copied in and
// only then marked as a file (2) or a folder (3), so the handler reads only
// whole names; all of it lock-free, for a handler that interrupts anything.
constexpr int kSlotFree = 0, kSlotClaimed = 1, kSlotFile = 2, kSlotFolder = 3;
struct Slot {
    std::atomic<int> state{kSlotFree};
    char path[4096];
};
Slot slots[16];
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Making of staged files and folders in flight, and whether the process is
// leaving: the handler waits for the one after setting the other, so nothing
// is made after it looked.
std::atomic<int> making{0};
std::atomic<bool> leaving{false};
// Landings of files that go together in progress.
std::atomic<int> landing{0};

int claimSlot(const std::string& path, bool folder) {
    if (path.size() >= sizeof slots[0].path) return -1;
    for (int i = 0; i < static_cast<int>(std::size(slots)); ++i) {
        int expected = kSlotFree;
        if (!slots[i].state.compare_exchange_strong(expected, kSlotClaimed)) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].state = folder ? kSlotFolder : kSlotFile;
        return i;
    }
    return -1;
}

void releaseSlot(int slot) {
    if (slot >= 0) slots[slot].state = kSlotFree;
}

// Brackets the making of a staged file: a process leaving waits for it, and
// none is begun once it leaves.
class Making {
public:
    Making() : allowed_((++making, !leaving.load())) {}
    ~Making() { --making; }
    bool allowed() const { return allowed_; }

private:
    bool allowed_;
};

// A name of six letters and digits (then suffix) not taken at prefix: the file (or
// folder) is made with O_EXCL, and known to removeStagingNow before it is
// there, so no moment leaves it unknown. slot gets its place (-1: none free).
// -1 with errno set when it cannot be made.
int makeUnique(const std::string& prefix, bool folder, int& slot, std::string& made,
               const std::string& suffix = {}) {
    static thread_local std::mt19937_64 random{
        std::random_device{}() ^ (uint64_t(::getpid()) << 32) ^
        uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())};
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    slot = -1;
    const Making guard;
    if (!guard.allowed()) {
        errno = EINTR;
        return -1;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
        name += suffix;
        slot = claimSlot(name, folder);
        const int fd = folder ? ::mkdir(name.c_str(), 0700)
                              : ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            made = std::move(name);
            return fd;
        }
        const int failure = errno;
        releaseSlot(slot);
        slot = -1;
        errno = failure;
        if (failure != EEXIST) return -1;
    }
    return -1;
}

// Empties the folder open at dir, folders in it too down to depth more;
// async-signal-safe. Entries are read again after each pass, since
// unlinking while reading may skip some.
void emptyFolder(int dir, int depth) {
    alignas(8) char buffer[4096];
    for (int pass = 0; pass < 1000; ++pass) {
        bool removed = false;
        ::lseek(dir, 0, SEEK_SET);
        for (;;) {
            const long got = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
            if (got <= 0) break;
            for (long at = 0; at < got;) {
                // linux_dirent64: inode, offset (8 bytes each), record length, type, name.
                unsigned short length = 0;
                std::memcpy(&length, buffer + at + 16, sizeof length);
                const char* name = buffer + at + 19;
                at += length;
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                    continue;
                if (::unlinkat(dir, name, 0) == 0) {
                    removed = true;
                } else if (errno == EISDIR && depth > 0) {
                    const int inner = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                    if (inner < 0) continue;
                    emptyFolder(inner, depth - 1);
                    ::close(inner);
                    if (::unlinkat(dir, name, AT_REMOVEDIR) == 0) removed = true;
                }
            }
        }
        if (!removed) break;
    }
}

// Removes a staging folder with what it holds; async-signal-safe.
void removeFolder(const char* path) {
    const int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        emptyFolder(dir, 2);
        ::close(dir);
    }
    ::rmdir(path);
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

Problem reason(const std::string& path) { return systemProblem(path, errno); }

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
Result<void> copyInto(int from, const std::string& fromPath, int to, uintmax_t& size) {
    char buffer[1 << 16];
    size = 0;
    if (::lseek(from, 0, SEEK_SET) < 0) return reason(fromPath);
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0) return {};
        if (got < 0) {
            if (errno == EINTR) continue;
            return reason(fromPath);
        }
        if (!writeAll(to, buffer, static_cast<size_t>(got))) {
            Problem copy(ProblemCode::AppendCopy, fromPath);
            copy.sysError = errno;
            return copy;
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
// -1 where the folder cannot be locked (a file system without flock on
// folders): the run goes on unlocked.
Result<int> lockForAppend(const std::string& target, const std::string& folder, bool& exists,
                          struct stat& st, const std::atomic<bool>* cancel) {
    const auto refuse = [&](int fd) {
        const Problem problem = errno == EINTR ? Problem(ProblemCode::StoppedForLock, target)
                                               : reason(target);
        if (fd >= 0) ::close(fd);
        return problem;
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

void removeStagingNow() {
    leaving = true;
    // Whatever is being made is known before it is there; wait for it to be
    // made, so it is not made after it was removed. Bounded: the handler
    // may have interrupted that very making.
    for (int i = 0; i < 200 && making.load() > 0; ++i) {
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
    // Files that land together land all: a thread that lands them does not
    // take the signal, so this waits on another thread. Bounded all the same.
    for (int i = 0; i < 10000 && landing.load() > 0; ++i) {
        const timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    }
    for (Slot& slot : slots) {
        const int state = slot.state.load();
        if (state == kSlotFile) ::unlink(slot.path);
        if (state == kSlotFolder) removeFolder(slot.path);
    }
}

LandingTogether::LandingTogether() {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&stops, signal);
    ::pthread_sigmask(SIG_BLOCK, &stops, &before_);
    ++landing;
}

LandingTogether::~LandingTogether() {
    --landing;
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

int removeOnLeaving(const std::string& path, bool folder) { return claimSlot(path, folder); }

void keepOnLeaving(int slot) { releaseSlot(slot); }

Result<std::string> makeStagingFolder(const std::string& target, int& slot) {
    const fs::path targetPath(target);
    const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : ".";
    const std::string prefix =
        (folder / ("." + targetPath.filename().string().substr(0, 200) + ".glyphex-")).string();
    std::string made;
    if (makeUnique(prefix, true, slot, made) < 0)
        return errno == EINTR ? Problem(ProblemCode::Stopped, target) : reason(target);
    return made;
}

Result<void> writeWholeFile(const std::string& path, const std::string& bytes) {
    const Making guard;
    if (!guard.allowed()) return Problem(ProblemCode::Stopped, path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const bool written = fd >= 0 && writeAll(fd, bytes.data(), bytes.size());
    const bool closed = fd >= 0 && ::close(fd) == 0;
    if (written && closed) return {};
    return reason(path);
}

bool renameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without it: a hard link is refused as well where to is taken.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

std::string resolvedTarget(const std::string& target) {
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(throughLinks(target)), ec);
    return ec ? fs::absolute(target).lexically_normal().string() : resolved.string();
}

bool writtenDirectly(const std::string& target) {
    if (namesDescriptor(target)) return true;
    struct stat st {};
    return ::stat(throughLinks(target).c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
           !S_ISDIR(st.st_mode);
}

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

Result<void> StagedFile::open(const std::string& target, bool append,
                              const std::atomic<bool>* cancel, bool newOnly) {
    discard();
    target_ = target;
    written_ = 0;
    copied_ = 0;
    readerGone_ = false;
    direct_ = false;
    newOnly_ = newOnly;
    const auto taken = [&] {
        discard();
        return Problem(ProblemCode::AlreadyThere, target);
    };
    struct stat there {};
    if (newOnly && (namesDescriptor(target) || ::stat(throughLinks(target).c_str(), &there) == 0))
        return taken();
    if (namesDescriptor(target)) {
        direct_ = true;
    } else {
        target_ = throughLinks(target);
        struct stat st {};
        // Renaming over the last link of a loop would put a file in its place.
        if (::stat(target_.c_str(), &st) != 0 && errno == ELOOP)
            return Problem(ProblemCode::LinkLoop, target);
        if (::stat(target_.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) return Problem(ProblemCode::IsFolder, target);
            direct_ = !S_ISREG(st.st_mode);
        }
    }
    if (direct_) {
        fd_ = openDirect(target_, cancel);
        if (fd_ < 0)
            return errno == EINTR ? Problem(ProblemCode::StoppedForReader, target) : reason(target);
        return {};
    }

    const fs::path targetPath(target_);
    const fs::path folder = targetPath.has_parent_path() ? targetPath.parent_path() : ".";
    struct stat st {};
    bool exists = ::stat(target_.c_str(), &st) == 0;
    bool lockedFile = false;
    if (append) {
        const Result<int> lock = lockForAppend(target_, folder.string(), exists, st, cancel);
        if (!lock) return lock.problem();
        lockFd_ = *lock;
        lockedFile = lockFd_ >= 0 && exists;
        if (newOnly && exists) return taken();  // made while this run waited
    }
    // Renaming over a file needs only the folder's permission; a file its
    // user may not write is not ours to replace.
    if (exists && ::access(target_.c_str(), W_OK) != 0) {
        discard();
        return Problem(ProblemCode::NotWritable, target);
    }

    // Hidden and named after the target, so a leftover (after a power cut) is
    // recognisable; made with O_EXCL, so no two runs share one. The name is
    // shortened so the 17 added bytes keep it within NAME_MAX.
    const std::string name = targetPath.filename().string().substr(0, 200);
    fd_ = makeUnique((folder / ("." + name + ".glyphex-")).string(), false, slot_, temp_, suffix_);
    if (fd_ < 0) {
        const Problem problem =
            errno == EINTR ? Problem(ProblemCode::Stopped, target) : reason(target);
        discard();
        return problem;
    }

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
    Result<void> made = ::fchmod(fd_, mode) == 0 ? Result<void>() : reason(temp_);
    copied_ = 0;
    if (made && lockedFile) made = copyInto(lockFd_, target_, fd_, copied_);
    if (!made) discard();
    return made;
}

Result<void> StagedFile::write(const void* data, size_t size) {
    if (fd_ < 0) return Problem(ProblemCode::NotOpen, target_);
    if (!writeAll(fd_, data, size)) {
        readerGone_ = errno == EPIPE;
        return readerGone_ ? Problem(ProblemCode::ReaderClosed, target_) : reason(target_);
    }
    written_ += size;
    return {};
}

Result<void> StagedFile::patch(uintmax_t offset, const void* data, size_t size) {
    if (fd_ < 0 || direct_ || offset + size > written_)
        return Problem(ProblemCode::NotPatchable, target_);
    const auto* bytes = static_cast<const char*>(data);
    for (size_t done = 0; done < size;) {
        const ssize_t put = ::pwrite(fd_, bytes + done, size - done,
                                     static_cast<off_t>(copied_ + offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return reason(target_);
        done += static_cast<size_t>(put);
    }
    return {};
}

Result<void> StagedFile::land() {
    if (direct_) {
        const bool closed = fd_ < 0 || ::close(fd_) == 0;
        fd_ = -1;
        if (!closed) return reason(target_);
        return {};
    }
    if (temp_.empty()) return Problem(ProblemCode::NothingToLand, target_);
    // On disk before the rename, so a crash right after it cannot leave an
    // empty file where the old one was; a full disk may show only here.
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    const bool renamed = synced && closed &&
                         (newOnly_ ? renameWithoutReplacing(temp_, target_)
                                   : ::rename(temp_.c_str(), target_.c_str()) == 0);
    if (!renamed) {
        const Problem problem = errno == EEXIST && newOnly_
                                    ? Problem(ProblemCode::AlreadyThere, target_)
                                    : reason(target_);
        discard();
        return problem;
    }
    releaseSlot(slot_);
    slot_ = -1;
    temp_.clear();
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    return {};
}

void StagedFile::discard() {
    closeFd();
    releaseSlot(slot_);
    slot_ = -1;
    if (!temp_.empty()) {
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

Result<void> writeFileStaged(const std::string& target, const std::string& text,
                             const std::atomic<bool>* cancel) {
    StagedFile file;
    if (auto opened = file.open(target, false, cancel); !opened) return opened;
    // In pieces, so a stop is seen between them: the text may be a large file.
    constexpr size_t kPiece = size_t{1} << 20;
    for (size_t at = 0; at < text.size(); at += kPiece) {
        if (cancel && cancel->load()) return Problem(ProblemCode::Stopped, target);
        if (auto put = file.write(text.data() + at, std::min(kPiece, text.size() - at)); !put)
            return put;
    }
    if (cancel && cancel->load()) return Problem(ProblemCode::Stopped, target);
    return file.land();
}

Result<void> writeStagedThrough(const std::string& target,
                                const std::function<bool(const std::string& path)>& write) {
    StagedFile file;
    const std::string name = fs::path(target).filename().string();
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= 16)
        file.nameTemporaryWith(name.substr(dot));
    if (auto opened = file.open(target, false); !opened) return opened;
    if (!write(file.direct() ? file.target() : file.tempPath()))
        return Problem(ProblemCode::NotWritten, target);
    return file.land();
}
