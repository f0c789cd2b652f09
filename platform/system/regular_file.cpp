/*
 * Opens a name and hands it back only if it proves to be a regular file, looking at the opened
 * descriptor and not at the name, which could lead elsewhere by then. The overload that takes
 * access flags does the work; the others wrap its result with an error number or as a C stream.
 * Callers that need errno must read it before making another call.
 */
#include "platform/system/regular_file.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace qel::system {

UniqueFd openRegularFile(const std::filesystem::path& path, std::string& reason, int access) {
    errno = 0;
    UniqueFd fd(::open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    struct stat status {};
    if (!fd || ::fstat(fd.get(), &status) != 0) {
        // Kept aside because strerror and the string assignment may change errno.
        const int cause = errno;
        reason = std::strerror(cause);
        errno = cause;
        return {};
    }
    if (!S_ISREG(status.st_mode)) {
        const bool folder = S_ISDIR(status.st_mode);
        reason = folder ? "a folder, not a file" : "not a regular file";
        // Closed before errno is set, as closing may change it.
        fd.reset();
        errno = folder ? EISDIR : EINVAL;
        return {};
    }
    // Reads and writes wait again as they would on any file, for the callers
    // that take the descriptor over as a stream.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    // Only O_NONBLOCK is cleared, so a flag such as O_APPEND stays in force.
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int cause = errno;
        reason = std::strerror(cause);
        errno = cause;
        return {};
    }
    return fd;
}

FileForReading openRegularFile(const std::filesystem::path& path) {
    FileForReading opened;
    opened.fd = openRegularFile(path, opened.reason);
    if (!opened.fd) opened.error = errno;
    return opened;
}

std::FILE* openRegularStream(const std::filesystem::path& path, std::string& reason) {
    UniqueFd fd = openRegularFile(path, reason);
    if (!fd) return nullptr;
    errno = 0;
    std::FILE* stream = ::fdopen(fd.get(), "r");
    if (!stream) {
        const int cause = errno;
        reason = std::strerror(cause);
        errno = cause;
        return nullptr;
    }
    // Until fdopen succeeds the descriptor belongs to fd, which closes it on failure; without the
    // release it would be closed twice.
    fd.release();  // the stream closes it now
    return stream;
}

}  // namespace qel::system
