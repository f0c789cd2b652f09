#include "transport/tcp/tcp_transport.h"

#include "transport/deadline.h"
#include "transport/ipv4_address.h"
#include "transport/pumping_wait.h"
#include "transport/transport_error.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>

namespace qel::transport {
namespace {

using namespace std::chrono_literals;

constexpr std::int32_t kTcpInitialTimeOutMs = 10000;
// A reply on this machine's loopback comes within some tens of microseconds
// of its command; one across a network takes longer and is slept on.
constexpr auto kReplySpin = std::chrono::microseconds(100);
// The longest a time-out change waits for a connection whose peer is not
// reading; never longer than the new time-out itself.
constexpr auto kWritableWaitLimit = 20s;

// 0 when connected, else the errno of the failure (ETIMEDOUT past the
// deadline or on a STOP). An address that never answers holds the open for
// the whole time-out, so the wait keeps the pump going; nothing has moved
// yet, so a STOP may end it: the caller closes the half-made connection.
int connectWithin(int fd, const sockaddr_in& address, const Deadline& deadline) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
    if (errno != EINPROGRESS) return errno;
    const int ready = pollPumping(fd, POLLOUT, deadline, OnStop::Ends);
    if (ready <= 0) return ready == 0 ? ETIMEDOUT : errno;
    int result = 0;
    socklen_t size = sizeof result;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &size) != 0) return errno;
    return result;
}

}  // namespace

TcpTransport::TcpTransport() : replySpin_(kReplySpin) { timeOut_ = kTcpInitialTimeOutMs; }

TcpTransport::~TcpTransport() = default;

int TcpTransport::Open(int kind, const char* text, int number) {
    if (socket_) return fail(error::kCannotConnect);
    system::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) return fail(error::kCannotConnect);
    int on = 1;
    if (setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
        return fail(error::kCannotConnect);
    if (!text || number <= 0 || number > 0xFFFF) return fail(error::kCannotConnect);
    const auto host = resolveIpv4(text);
    if (!host) return fail(error::kCannotConnect);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(number));
    address.sin_addr = *host;
    const int result = connectWithin(fd.get(), address, Deadline{std::chrono::milliseconds(timeOut_)});
    // A refusal only says that nothing takes connections on that port (the
    // simulator, for one, stops listening while it serves a client): it is
    // no answer from a target that is in use.
    if (result != 0) return fail(error::kCannotConnect);

    socket_ = std::move(fd);
    if (!applyTimeOut()) {
        socket_.reset();
        return fail(error::kCannotConnect);
    }
    openKind_ = kind;
    return 1;
}

bool TcpTransport::applyTimeOut() {
    const auto limit = std::min<std::chrono::milliseconds>(kWritableWaitLimit,
                                                           std::chrono::milliseconds(timeOut_));
    // A peer that reads nothing holds this wait to its limit, so it keeps
    // the pump going. Nothing moves in it: a STOP may end it, which leaves
    // the socket as a wait that ran out does.
    const int ready = pollPumping(socket_.get(), POLLOUT, Deadline{limit}, OnStop::Ends);
    if (ready < 0) return false;
    if (ready == 0) return true;  // not writable yet: keep the socket as it is
    // Receives wait by poll() on the link's time-out; the socket option says
    // the same for anyone who inspects the connection.
    timeval tv{};
    tv.tv_sec = timeOut_ / 1000;
    tv.tv_usec = (timeOut_ % 1000) * 1000;
    return setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

int TcpTransport::SetTimeOut(int seconds) {
    timeOut_ = secondsToMilliseconds(seconds);
    if (!socket_) return 1;
    return applyTimeOut() ? 1 : 0;
}

int TcpTransport::Close() {
    socket_.reset();
    return 1;
}

int TcpTransport::Send(const char* data, int length) {
    if (!socket_) return fail(error::kNotConnected);
    const Deadline deadline{std::chrono::milliseconds(timeOut_)};
    int sent = 0;
    while (sent < length) {
        const ssize_t n = ::send(socket_.get(), data + sent, static_cast<std::size_t>(length - sent),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return fail(error::kCannotSend);
        // The peer is not reading: wait for room, but not past the time-out.
        if (deadline.passed()) return fail(error::kCannotSend);
        if (pollPumping(socket_.get(), POLLOUT, deadline, OnStop::GoesOn) < 0) return fail(error::kCannotSend);
    }
    return 1;
}

int TcpTransport::Receive(char* buffer, int length) {
    if (!socket_) return fail(error::kNotConnected);
    if (length == 0) {
        lastReceiveSize_ = 0;
        return 1;
    }
    const Deadline deadline{std::chrono::milliseconds(timeOut_)};
    ssize_t n = -1;
    const auto arrived = [&] {
        n = ::recv(socket_.get(), buffer, static_cast<std::size_t>(length), MSG_DONTWAIT);
        return n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    };
    if (!replySpin_.spin(arrived)) {
        for (;;) {
            const int ready = pollPumping(socket_.get(), POLLIN, deadline, OnStop::Ends);
            if (ready <= 0) {
                replySpin_.ended();
                lastReceiveSize_ = -1;
                return fail(error::kCannotReceive);
            }
            if (arrived()) break;
        }
        replySpin_.ended();
    }
    if (n < 0) {
        lastReceiveSize_ = -1;
        return fail(error::kCannotReceive);
    }
    lastReceiveSize_ = static_cast<std::int32_t>(n);
    return n == length ? 1 : fail(error::kShortBlock);
}

int TcpTransport::Poll(int* pending) {
    *pending = 0;
    if (socket_) {
        pollfd p{socket_.get(), POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) *pending = 1;
    }
    return 1;
}

}  // namespace qel::transport
