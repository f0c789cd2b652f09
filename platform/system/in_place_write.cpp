/*
 * Overwrites an existing file in steps whose order matters: open without truncating, make sure the
 * room is there, write, cut to the new length, then flush. Whatever fails before the first write
 * leaves the contents as they were; a later failure can leave old and new bytes mixed.
 */
#include "platform/system/in_place_write.h"

#include "platform/system/unique_fd.h"
#include "platform/system/write_all.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace qel::system {
namespace {

// Takes the room for the file's new size, or finds it free where the file
// system cannot reserve it. The file's length and contents stay as they are.
int reserveRoom(int fd, const struct stat& now, std::uint64_t size) {
    struct rlimit limit{};
    // Growing past the limit would be refused (or kill the process) midway.
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur)
        return EFBIG;
    const auto old = static_cast<std::uint64_t>(now.st_size);
    if (size <= old) return 0;
    errno = 0;
    // KEEP_SIZE takes the blocks without changing the length, so a failure after this does not
    // leave a tail of zeros.
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return 0;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return lastErrorNumber();
    struct statvfs disk{};
    if (::fstatvfs(fd, &disk) != 0) return lastErrorNumber();
    const std::uint64_t free = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
    // Only the growth has to fit: from 4096 to 10000 bytes, 5904 must be free.
    return size - old > free ? ENOSPC : 0;
}

// pwrite may take only part of the text, so the rest goes on from where it stopped. A write of
// zero bytes counts as EIO, or the loop might never end.
int writeAt(int fd, std::uint64_t offset, std::string_view text) {
    while (!text.empty()) {
        errno = 0;
        const ssize_t n = ::pwrite(fd, text.data(), text.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0 ? EIO : lastErrorNumber();
        text.remove_prefix(static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
    return 0;
}

}  // namespace

int rewriteInPlace(const std::filesystem::path& file, std::uint64_t offset, std::string_view text) {
    errno = 0;
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return lastErrorNumber();
    struct stat now{};
    if (::fstat(fd.get(), &now) != 0) return lastErrorNumber();
    if (!S_ISREG(now.st_mode)) return EINVAL;
    const std::uint64_t size = offset + text.size();
    if (const int error = reserveRoom(fd.get(), now, size); error != 0) return error;
    if (const int error = writeAt(fd.get(), offset, text); error != 0) return error;
    errno = 0;
    // Cuts off what is left of longer old contents: 4 bytes written at offset 0 over a 10-byte
    // file leave 4.
    if (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0 || ::fsync(fd.get()) != 0) return lastErrorNumber();
    // Closed by hand because an error from close must still reach the caller.
    return ::close(fd.release()) == 0 ? 0 : lastErrorNumber();
}

}  // namespace qel::system
