/*
 * Holds a blocking flock on the folder's own descriptor, waiting again when a signal interrupts
 * it.
 */
#include "platform/system/folder_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qel::system {

FolderLock::FolderLock(const std::filesystem::path& folder) {
    // A bare file name has an empty parent path, which means the current folder.
    const std::string name = folder.empty() ? std::string(".") : folder.string();
    fd_ = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace qel::system
