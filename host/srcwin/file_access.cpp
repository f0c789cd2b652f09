#include "host/srcwin/file_access.h"

#include "platform/system/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qel::srcwin {

namespace {

struct flock wholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

}  // namespace

bool FileAccess::IsAlreadyOpenFile(const std::string& path) {
    std::string reason;
    const int fd = system::openRegularFile(path, reason).release();
    if (fd < 0) return false;
    // The lock a read lock of ours would meet.
    struct flock lock = wholeFile(F_RDLCK);
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_WRLCK;
    ::close(fd);
    return locked;
}

// A file nobody may write counts as read-only even for a user the system
// lets write anything.
bool FileAccess::IsReadOnlyFile(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return true;
    return ::access(path.c_str(), W_OK) != 0 || (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool FileAccess::SetShareReadFile(const std::string& path) {
    Release();
    std::string reason;
    const int fd = system::openRegularFile(path, reason).release();
    if (fd < 0) return false;
    struct flock lock = wholeFile(F_RDLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void FileAccess::Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace qel::srcwin
