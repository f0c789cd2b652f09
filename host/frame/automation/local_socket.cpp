#include "host/frame/automation/local_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qel::host::automation {

system::UniqueFd listenAt(const std::filesystem::path& path, int backlog, std::string& why) {
    // Bound under its final name, the path would be there before the
    // socket listens, and a client that came in between would be refused
    // as if nobody served.
    const auto preparing =
        path.parent_path() / ("." + path.filename().string() + "." + std::to_string(::getpid()));
    // The path itself is looked at first: one that names no file would
    // put the prepared name somewhere else.
    if (!SocketAddress::of(path, why)) return {};
    const auto address = SocketAddress::of(preparing, why);
    if (!address) return {};
    system::UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listener) {
        why = std::string("cannot make a socket: ") + std::strerror(errno);
        return {};
    }
    // Left by an earlier process of the same number.
    ::unlink(preparing.c_str());
    // A link, unlike a rename, never replaces what another server put at
    // the path meanwhile.
    const bool listening = ::bind(listener.get(), address->get(), address->size()) == 0 &&
                           ::chmod(preparing.c_str(), 0600) == 0 && ::listen(listener.get(), backlog) == 0 &&
                           ::link(preparing.c_str(), path.c_str()) == 0;
    const int error = errno;
    ::unlink(preparing.c_str());
    if (!listening) {
        why = "cannot listen at " + path.string() + ": " + std::strerror(error);
        return {};
    }
    return listener;
}

std::optional<std::chrono::steady_clock::time_point> listenerRestAfter(int error,
                                                                      std::chrono::steady_clock::time_point now) {
    if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) return now + kListenerRest;
    return std::nullopt;
}

}  // namespace qel::host::automation
