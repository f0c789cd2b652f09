/*
 * Runs one non-blocking IPv4 UDP socket, with its waits done by polling against a deadline. It
 * must be opened and then connected before any traffic, since sending and receiving name no
 * address. Connecting again points the same descriptor at another peer, which is how the LAN link
 * moves between its data and query ports.
 */
#include "transport/udp/datagram_socket.h"

#include "transport/deadline.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace qel::transport {

bool DatagramSocket::open() {
    fd_.reset(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    return static_cast<bool>(fd_);
}

bool DatagramSocket::connectTo(const sockaddr_in& peer) {
    return ::connect(fd_.get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
}

bool DatagramSocket::waitWritable(std::chrono::milliseconds limit) {
    const Deadline deadline{limit};
    for (;;) {
        pollfd p{fd_.get(), POLLOUT, 0};
        const int ready = ::poll(&p, 1, deadline.pollMilliseconds());
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0 && (p.revents & POLLOUT);
    }
}

bool DatagramSocket::setReceiveTimeOut(std::chrono::milliseconds timeOut) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeOut.count() / 1000);
    // 1500 ms becomes 1 s and 500000 microseconds.
    tv.tv_usec = static_cast<suseconds_t>((timeOut.count() % 1000) * 1000);
    return setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

bool DatagramSocket::send(std::span<const std::uint8_t> datagram) {
    for (;;) {
        const ssize_t n = ::send(fd_.get(), datagram.data(), datagram.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        return n == static_cast<ssize_t>(datagram.size());
    }
}

DatagramSocket::Received DatagramSocket::receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds wait,
                                                 OnStop onStop) {
    const Deadline deadline{wait};
    for (;;) {
        const int ready = pollPumping(fd_.get(), POLLIN, deadline, onStop);
        // Zero with time left is taken as a STOP; zero at the deadline counts as silence.
        if (ready == 0 && !deadline.passed()) return {Heard::Stopped, 0};
        if (ready <= 0) return {};
        // MSG_TRUNC yields the real length: 600 bytes arriving for a 470-byte buffer return 600,
        // so the caller can reject them.
        const ssize_t n = ::recv(fd_.get(), buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT);
        if (n >= 0) return {Heard::Datagram, static_cast<std::size_t>(n)};
        // Readiness may yield no datagram; the wait resumes on the same deadline.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            if (deadline.passed()) return {};
            continue;
        }
        return {Heard::Error, 0};
    }
}

}  // namespace qel::transport
