/*
 * Writes a whole buffer to a descriptor, resuming after partial writes and interrupts; any other
 * error returns false, possibly with part already sent.
 */
#include "simtarget/unique_fd.h"

#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>

namespace qel::sim {

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    struct stat st {};
    // On sockets, send() can suppress the SIGPIPE that a closed peer would raise.
    const bool socket = ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
    while (size > 0) {
        ssize_t n = socket ? ::send(fd, bytes, size, MSG_NOSIGNAL) : ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace qel::sim
