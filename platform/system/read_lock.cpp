#include "platform/system/read_lock.h"

#include "platform/system/lock_file.h"

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

namespace qel::system {
namespace {

constexpr auto kReaderRetryPause = std::chrono::milliseconds(1);

bool nameLeadsToHeldFile(int fd, const std::filesystem::path& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

}  // namespace

FileForReading openSharedLocked(const std::filesystem::path& path, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        FileForReading opened = openRegularFile(path);
        if (!opened) return opened;
        if (lockDescriptor(opened.fd.get(), LOCK_SH | LOCK_NB) != 0) {
            const int error = errno;
            if (error != EWOULDBLOCK && error != EINTR) return opened;  // no locks here: read as it is
        } else if (nameLeadsToHeldFile(opened.fd.get(), path)) {
            return opened;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return FileForReading{UniqueFd(), EWOULDBLOCK, "another program keeps " + path.string() + " locked"};
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kReaderRetryPause, deadline - now));
    }
}

}  // namespace qel::system
