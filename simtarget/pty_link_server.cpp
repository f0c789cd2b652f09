/*
 * Opens a pseudo-terminal, sets it to raw mode and then carries bytes between its master side and
 * a MonitorSession until stopFd signals or an error occurs. open must succeed before serve can
 * run, since the constructor is private; both descriptors then belong to the server object.
 */
#include "simtarget/pty_link_server.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace qel::sim {

std::optional<PtyLinkServer> PtyLinkServer::open(std::string& error) {
    system::UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!master || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) {
        error = std::string("pseudo-terminal: ") + std::strerror(errno);
        return std::nullopt;
    }
    std::array<char, 256> name{};
    if (::ptsname_r(master.get(), name.data(), name.size()) != 0) {
        error = std::string("ptsname: ") + std::strerror(errno);
        return std::nullopt;
    }
    // While this descriptor stays open, a client closing the slave does not make reads on the
    // master fail with EIO, as Linux does once the last one closes.
    system::UniqueFd slave(::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!slave) {
        error = std::string("open ") + name.data() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // The monitor protocol is binary: no echo, no line editing, no mapping.
    termios raw{};
    if (::tcgetattr(slave.get(), &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(slave.get(), TCSANOW, &raw);
    }
    return PtyLinkServer(std::move(master), std::move(slave), name.data());
}

bool PtyLinkServer::serve(MonitorSession& session, int stopFd, std::string& error) {
    std::array<uint8_t, 4096> buffer{};
    for (;;) {
        std::array<pollfd, 2> fds{{{master_.get(), POLLIN, 0}, {stopFd, POLLIN, 0}}};
        // There is no timeout: the loop sleeps until the host sends or stopFd wakes it.
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            error = std::string("poll: ") + std::strerror(errno);
            return false;
        }
        // Any event on stopFd, a hangup included, ends serving with success. It is checked first,
        // so input still waiting is left unread.
        if (fds[1].revents != 0) return true;
        ssize_t n = ::read(master_.get(), buffer.data(), buffer.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            error = std::string("pseudo-terminal read: ") + std::strerror(errno);
            return false;
        }
        std::string replies = session.receive(std::span(buffer.data(), static_cast<std::size_t>(n)));
        if (!replies.empty() && !system::writeAll(master_.get(), replies.data(), replies.size())) {
            error = std::string("pseudo-terminal write: ") + std::strerror(errno);
            return false;
        }
    }
}

}  // namespace qel::sim
