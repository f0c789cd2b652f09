#include "tests/support/sim_name_lock.h"

#include "platform/ipc/ipc_name.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qel::test {

// The lock file exists only while a test program holds it: the holder
// removes it before letting go, and a program that got the lock on a file
// already removed takes the one made since.
SimNameLock::SimNameLock(const std::string& name)
    : path_(std::filesystem::temp_directory_path() /
            (ipc::ipcScopePrefix() + ".tests." + ipc::escapedIpcText(name) + ".lock")) {
    for (;;) {
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd_, &held) == 0 && ::lstat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return;
        ::close(fd_);
    }
}

SimNameLock::~SimNameLock() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
}

}  // namespace qel::test
