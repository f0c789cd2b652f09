// What the desktop's Unix-domain sockets share, the automation server's,
// the second starts' hand-over and the development environment's link, and
// the clients of each: the address of a path of any length, a listener
// whose name appears only once it listens, and the rest a listener takes
// when the process has no descriptor left for a new connection.
#pragma once

#include "platform/system/unique_fd.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace qel::host::automation {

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
    system::UniqueFd folder_;
};

// A connected stream socket to the server at `path` (its descriptor's
// flags `flags`, with SOCK_CLOEXEC), or empty with errno set; a path that
// cannot be an address sets ENAMETOOLONG or the error its folder met.
system::UniqueFd connectTo(const std::filesystem::path& path, int flags = 0);

// A non-blocking listener at `path`, mode 0600. A client that finds the
// path can connect: the socket is bound and listens under a name of its
// own beside it first, and is then moved into place; a path that is taken
// meanwhile is left alone and the listener refused. Empty with `why` when
// it cannot be made.
system::UniqueFd listenAt(const std::filesystem::path& path, int backlog, std::string& why);

// How long a listener rests after an accept that failed for want of
// descriptors: the connection stays in the listen queue and keeps the
// listener readable, so watching it meanwhile would only wake the loop
// again and again.
inline constexpr std::chrono::milliseconds kListenerRest{50};

// The end of the rest an accept that failed with `error` calls for, or
// nothing when the failure was of another kind.
std::optional<std::chrono::steady_clock::time_point> listenerRestAfter(int error,
                                                                      std::chrono::steady_clock::time_point now);

}  // namespace qel::host::automation
