#include "platform/system/lock_file.h"

#include "platform/system/lock_holder.h"
#include "platform/system/regular_file.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qel::system {
namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(2);

std::atomic<LockCall> lockCall{&::flock};

std::chrono::steady_clock::time_point steadyNow() { return std::chrono::steady_clock::now(); }
std::atomic<LockClock> lockClock{&steadyNow};

// True while the name still leads to the file behind the descriptor, the
// name itself, not what a link put there since would lead to.
bool stillNamed(int fd, const std::filesystem::path& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// Waits a little before the next try, read at `now`, never past the deadline.
void pauseFrom(std::chrono::steady_clock::time_point now, std::chrono::steady_clock::time_point deadline) {
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kRetryPause, deadline - now));
}

// The same, reading the clock; false once the deadline has passed.
bool pauseBefore(std::chrono::steady_clock::time_point deadline) {
    const auto now = lockClock.load()();
    if (now >= deadline) return false;
    pauseFrom(now, deadline);
    return true;
}

bool writingRefused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// The regular file at `path`, never a link, opened without waiting: for
// writing where the writer may, else for reading.
int openForLocking(const std::filesystem::path& path) {
    std::string reason;
    UniqueFd fd = openRegularFile(path, reason, O_RDWR | O_NOFOLLOW);
    if (!fd && writingRefused(errno)) fd = openRegularFile(path, reason, O_RDONLY | O_NOFOLLOW);
    return fd.release();
}

// Gives a lock file made for `guarded` that file's group, and read access
// to each class of users that may write it. Where the group cannot be given
// (a group the process is not in), those users are refused the lock file
// and lock the guarded file itself.
void openToWritersOf(int fd, const std::filesystem::path& guarded) {
    struct stat file {};
    if (guarded.empty() || ::stat(guarded.c_str(), &file) != 0) return;
    mode_t mode = S_IRUSR | S_IWUSR;
    if (file.st_mode & S_IWGRP) mode |= S_IRGRP;
    if (file.st_mode & S_IWOTH) mode |= S_IROTH;
    if (mode & S_IRGRP) (void)!::fchown(fd, static_cast<uid_t>(-1), file.st_gid);
    (void)!::fchmod(fd, mode);
}

// The existing lock file, else one made anew. A new one is made under a
// name of its own and linked into place once it is open to the file's
// writers, so that none of them ever finds it closed to them. Another
// writer may make it first (EEXIST): then theirs is the one to open.
int openOwnFile(const std::filesystem::path& path, const std::filesystem::path& guarded) {
    const int fd = openForLocking(path);
    if (fd >= 0 || errno != ENOENT) return fd;
    std::string making = path.string() + ".XXXXXX";
    const int made = ::mkostemp(making.data(), O_CLOEXEC);
    if (made < 0) return -1;
    openToWritersOf(made, guarded);
    const int linked = ::link(making.c_str(), path.c_str());
    const int error = errno;
    ::unlink(making.c_str());
    if (linked == 0) return made;
    ::close(made);
    errno = error;
    return -1;
}

}  // namespace

LockCall replaceLockCall(LockCall call) { return lockCall.exchange(call); }

LockClock replaceLockClock(LockClock clock) { return lockClock.exchange(clock); }

int lockDescriptor(int fd, int operation) { return lockCall.load()(fd, operation); }

LockFile::LockFile(std::filesystem::path path, std::chrono::milliseconds wait, LockOn on,
                   const std::filesystem::path& guarded)
    : path_(std::move(path)), on_(on) {
    const auto deadline = lockClock.load()() + wait;
    for (;;) {
        const int fd = on_ == LockOn::OwnFile ? openOwnFile(path_, guarded) : openForLocking(path_);
        if (fd < 0) {
            error_ = errno;
            // Made by another writer just now: open theirs.
            if (error_ == EEXIST && pauseBefore(deadline)) continue;
            return;
        }
        if (lockDescriptor(fd, LOCK_EX | LOCK_NB) == 0) {
            if (stillNamed(fd, path_)) {
                fd_ = fd;
                error_ = 0;
                return;
            }
            // Its last holder removed or replaced it while we waited: take
            // the new one.
            ::close(fd);
            error_ = EWOULDBLOCK;
            if (!pauseBefore(deadline)) return;
            continue;
        }
        const int error = errno;
        error_ = error == EINTR ? EWOULDBLOCK : error;
        const bool held = error_ == EWOULDBLOCK;
        // The clock is read once: the try that finds the deadline passed is
        // the last, and the one whose holder is named. Read again to decide
        // on a pause, it could make a try the last that named nobody.
        const auto now = lockClock.load()();
        const bool last = !held || now >= deadline;
        // Named while it is still open: the holder is found by the file.
        if (held && last && on_ == LockOn::OwnFile)
            if (const auto holder = flockHolderOf(fd)) holder_ = describe(*holder);
        ::close(fd);
        if (last) return;
        pauseFrom(now, deadline);
    }
}

LockFile::~LockFile() {
    if (fd_ < 0) return;
    // Removed while still held, so nobody can lock the old file and think it
    // current; closing then lets go.
    if (on_ == LockOn::OwnFile) ::unlink(path_.c_str());
    ::close(fd_);
}

std::string LockFile::reason() const {
    if (fd_ >= 0) return {};
    const std::string name = path_.string();
    switch (error_) {
    case EWOULDBLOCK:
        // Only writers of the guarded file take its own lock file.
        if (on_ == LockOn::OwnFile)
            return name + " is held by a writer that has not finished" + (holder_.empty() ? "" : " (" + holder_ + ")");
        return "another program keeps " + name + " locked";
    case ELOOP: return name + " is a symbolic link, not a lock file";
    case EINVAL: return name + " is not a regular file";
    case EISDIR: return name + " is a folder, not a lock file";
    case EBADF: return name + " cannot be locked: its file system locks only files open for writing";
    default: return std::strerror(error_);
    }
}

}  // namespace qel::system
