/*
 * Carries a monitor session over a loopback TCP connection. open() binds the listener and learns
 * its port; serve() then alternates between waiting for a client and running serveClient() until
 * that client leaves, after which it listens again on the same port. Both waits also watch the
 * stop descriptor, which ends serving with success.
 */
#include "simtarget/tcp_link_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <chrono>
#include <cerrno>
#include <cstring>

namespace qel::sim {

system::UniqueFd TcpLinkServer::listen(uint16_t port, std::string& error) {
    system::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) {
        error = std::string("socket: ") + std::strerror(errno);
        return {};
    }
    // The port is bound again after each client, and without this option connections lingering
    // from the last one could make that bind fail.
    int on = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.get(), 1) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        return {};
    }
    return fd;
}

std::optional<TcpLinkServer> TcpLinkServer::open(uint16_t port, std::string& error) {
    system::UniqueFd fd = listen(port, error);
    if (!fd) return std::nullopt;
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    // With port 0 the system chose the number; it is read back here so that later listeners reuse
    // the same port.
    if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        error = std::string("getsockname: ") + std::strerror(errno);
        return std::nullopt;
    }
    return TcpLinkServer(std::move(fd), ntohs(bound.sin_port));
}

bool TcpLinkServer::serveClient(int client, MonitorSession& session, int stopFd) {
    std::array<uint8_t, 4096> buffer{};
    // A client in a stream of commands sends the next within some tens of
    // microseconds of its reply; one that idles is slept on.
    system::SpinBeforeSleep nextCommand(std::chrono::microseconds(200));
    std::array<pollfd, 2> fds{{{client, POLLIN, 0}, {stopFd, POLLIN, 0}}};
    int ready = 0;
    // A poll error also ends the spin, since only 0 means nothing has happened yet; the check
    // below handles it.
    const auto arrived = [&] { return (ready = ::poll(fds.data(), fds.size(), 0)) != 0; };
    for (;;) {
        if (!nextCommand.spin(arrived)) {
            ready = ::poll(fds.data(), fds.size(), -1);
            nextCommand.ended();
        }
        if (ready < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Tested before the client's data, so a stop wins when both are ready.
        if (fds[1].revents != 0) return false;
        ssize_t n = ::recv(client, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero is an orderly close and a negative value a broken connection; both count as the
        // client leaving, so the server goes on to the next one.
        if (n <= 0) return true;
        std::string replies = session.receive(std::span(buffer.data(), static_cast<std::size_t>(n)));
        if (!replies.empty() && !system::sendAll(client, replies.data(), replies.size())) return true;
    }
}

bool TcpLinkServer::serve(MonitorSession& session, int stopFd, std::string& error) {
    for (;;) {
        std::array<pollfd, 2> fds{{{listener_.get(), POLLIN, 0}, {stopFd, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            error = std::string("poll: ") + std::strerror(errno);
            return false;
        }
        if (fds[1].revents != 0) return true;
        system::UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        // The client may have gone between poll and accept, so a failed accept just returns to
        // waiting.
        if (!client) continue;
        // Sends short replies at once instead of holding them back until earlier data is
        // acknowledged.
        int on = 1;
        ::setsockopt(client.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        listener_.reset();
        // Each client starts with a restarted session, before its first byte is received.
        session.restart();
        const bool clientLeft = serveClient(client.get(), session, stopFd);
        client.reset();
        if (!clientLeft) return true;
        // Another process can have taken the port while no listener held it; serving then ends
        // with false and the error text from listen().
        listener_ = listen(port_, error);
        if (!listener_) return false;
    }
}

}  // namespace qel::sim
