#include "platform/system/lock_file.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qel::system {
namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(2);

// True while the name still leads to the file behind the descriptor.
bool stillNamed(int fd, const std::filesystem::path& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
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

// The existing lock file, opened for reading (all a lock needs, and all
// another user may have), else one made anew. A new one is made under a
// name of its own and linked into place once it is open to the file's
// writers, so that none of them ever finds it closed to them. Another
// writer may make it first (EEXIST): then theirs is the one to open.
int openOwnFile(const std::filesystem::path& path, const std::filesystem::path& guarded) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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

LockFile::LockFile(std::filesystem::path path, std::chrono::milliseconds wait, LockOn on,
                   const std::filesystem::path& guarded)
    : path_(std::move(path)), on_(on) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int fd = on_ == LockOn::OwnFile ? openOwnFile(path_, guarded)
                                              : ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            error_ = errno;
            // Made by another writer just now: open theirs.
            if (error_ == EEXIST && std::chrono::steady_clock::now() < deadline) continue;
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (stillNamed(fd, path_)) {
                fd_ = fd;
                return;
            }
            // Its last holder removed it while we waited: take the new one.
            ::close(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        error_ = error == EINTR ? EWOULDBLOCK : error;
        if (error != EWOULDBLOCK && error != EINTR) return;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kRetryPause, deadline - now));
    }
}

LockFile::~LockFile() {
    if (fd_ < 0) return;
    // Removed while still held, so nobody can lock the old file and think it
    // current; closing then lets go.
    if (on_ == LockOn::OwnFile) ::unlink(path_.c_str());
    ::close(fd_);
}

}  // namespace qel::system
