/*
 * Both public functions run one loop that hands over what is left until nothing is; they differ in
 * how they learn whether the descriptor is a socket.
 */
#include "platform/system/write_all.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qel::system {

namespace {
bool writeWhole(int fd, bool socket, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL exists only for send, so a broken pipe written with write still raises
        // SIGPIPE.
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
}  // namespace

bool writeAll(int fd, const void* data, std::size_t size) {
    struct stat st {};
    // A failed fstat counts as no socket.
    return writeWhole(fd, ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode), data, size);
}

bool sendAll(int socket, const void* data, std::size_t size) { return writeWhole(socket, true, data, size); }

}  // namespace qel::system
