#include "platform/system/lock_file.h"

#include <cerrno>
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

}  // namespace

LockFile::LockFile(std::filesystem::path path, std::chrono::milliseconds wait, LockOn on)
    : path_(std::move(path)), on_(on) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int fd = on_ == LockOn::OwnFile ? ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)
                                              : ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            error_ = errno;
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
