/*
 * Moves datagrams between two loopback UDP sockets and the LAN emulator. open() binds a data port
 * and the port right above it for queries; serve() polls both together with the stop descriptor
 * and hands each ready socket to answer(), which passes the datagram on and sends the resulting
 * answers back to its sender. The query flag selects the emulator's entry point.
 */
#include "simtarget/udp_link_server.h"

#include "transport/udp/lan_datagram.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace qel::sim {

namespace {

// The system picks only the data port, and its neighbour may be in use, so a free pair can take
// several tries.
constexpr int kFreePairAttempts = 64;

system::UniqueFd bindUdp(uint16_t port) {
    system::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd) return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
    return fd;
}

uint16_t boundPort(int fd) {
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    // Failure gives 0, which no bound socket has, so open() can treat it as a failed attempt.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return 0;
    return ntohs(bound.sin_port);
}

// Answers every datagram waiting on `fd`.
bool answer(int fd, LanEmulator& emulator, bool query) {
    std::array<uint8_t, transport::lan::kMaxDatagram + 1> buffer{};
    sockaddr_in from{};
    socklen_t length = sizeof from;
    // One datagram is taken per call; poll reports the socket again at once if more are waiting.
    // The call does not block even if the reported datagram has vanished.
    const ssize_t n = ::recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &length);
    // These errors mean there is nothing to answer now, so serving continues; any other one ends
    // it.
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNREFUSED;
    // Oversized datagrams are cut to one byte more than allowed, which the
    // protocol then refuses.
    const std::span<const uint8_t> datagram(buffer.data(), static_cast<std::size_t>(n));
    // The emulator gets address and port in host byte order, while the original structure is kept
    // for sending back.
    const LanPeer peer{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
    const Datagrams answers = query ? emulator.onQuery(datagram, peer) : emulator.onData(datagram, peer);
    for (const auto& a : answers)
        ::sendto(fd, a.data(), a.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&from), length);
    return true;
}

}  // namespace

std::optional<UdpLinkServer> UdpLinkServer::open(uint16_t port, std::string& error) {
    for (int attempt = 0; attempt < (port == 0 ? kFreePairAttempts : 1); ++attempt) {
        // The highest port has no neighbour above it for queries.
        if (port == 0xFFFF) break;
        system::UniqueFd data = bindUdp(port);
        if (!data) continue;
        const uint16_t dataPort = boundPort(data.get());
        // Continuing closes the data socket, which frees its port before the next attempt.
        if (dataPort == 0 || dataPort == 0xFFFF) continue;
        system::UniqueFd query = bindUdp(static_cast<uint16_t>(dataPort + 1));
        if (query) return UdpLinkServer(std::move(data), std::move(query), dataPort);
    }
    error = "cannot bind UDP ports " + std::to_string(port) + " and the next on 127.0.0.1";
    return std::nullopt;
}

bool UdpLinkServer::serve(LanEmulator& emulator, int stopFd, std::string& error) {
    for (;;) {
        std::array<pollfd, 3> fds{{{data_.get(), POLLIN, 0}, {query_.get(), POLLIN, 0}, {stopFd, POLLIN, 0}}};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            error = std::string("poll: ") + std::strerror(errno);
            return false;
        }
        // Checked first, so a stop request is honoured even while datagrams keep arriving.
        if (fds[2].revents != 0) return true;
        if (fds[0].revents != 0 && !answer(data_.get(), emulator, false)) {
            error = std::string("recvfrom: ") + std::strerror(errno);
            return false;
        }
        if (fds[1].revents != 0 && !answer(query_.get(), emulator, true)) {
            error = std::string("recvfrom: ") + std::strerror(errno);
            return false;
        }
    }
}

}  // namespace qel::sim
