// The address of a Unix-domain socket at a path of any length, and a
// connection to it: what every socket of this user's programs binds and
// connects to (the desktop's automation server and hand-over, the link to
// the development environment, the device servers) and their clients.
#pragma once

#include "platform/system/unique_fd.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <filesystem>
#include <optional>
#include <string>

namespace qel::system {

// The address of the socket at `path`, to bind or connect to. A socket
// address holds 107 bytes of a path; a longer path (a runtime folder deep
// in a home folder) is reached through the folder it lies in, held open
// for as long as the address lives: the address then names the socket
// inside the folder's entry of /proc/self/fd, a path of a few bytes that
// leads to the same file.
class SocketAddress {
public:
    // Nothing, with `why`, when the path names no file, its file name alone
    // is too long for an address, or its folder cannot be opened or reached.
    static std::optional<SocketAddress> of(const std::filesystem::path& path, std::string& why);

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address_); }
    socklen_t size() const { return sizeof address_; }
    // Whether the address goes through the folder rather than naming the path.
    bool throughFolder() const { return static_cast<bool>(folder_); }

private:
    SocketAddress() = default;

    sockaddr_un address_{};
    UniqueFd folder_;
};

// A connected stream socket to the server at `path` (its descriptor's
// flags `flags`, with SOCK_CLOEXEC), or empty with errno set; a path that
// cannot be an address sets ENAMETOOLONG or the error its folder met.
UniqueFd connectTo(const std::filesystem::path& path, int flags = 0);

}  // namespace qel::system
