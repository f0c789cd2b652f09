/*
 * Moves length-prefixed messages over a socket under one deadline per message. Sending and
 * receiving fix the end time once and give each wait only what timeLeft still allows, so partial
 * transfers and interruptions do not extend the total. The transfers themselves never block;
 * waiting is left to the caller's ReadyWait.
 */
#include "platform/device/device_channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace qel::device {
namespace {

using Clock = std::chrono::steady_clock;

bool readExactly(int fd, std::uint8_t* out, std::size_t size, Clock::time_point end, const ReadyWait& wait) {
    std::size_t got = 0;
    while (got < size) {
        const int ready = wait(fd, POLLIN, timeLeft(end));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::recv(fd, out + got, size - got, MSG_DONTWAIT);
        // Readiness can prove stale, so an empty socket means waiting again; a result of 0 below
        // means the peer closed.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::chrono::milliseconds timeLeft(std::chrono::steady_clock::time_point end) {
    // Rounded up so that 0.4 ms left waits 1 ms instead of counting as run out. The upper bound
    // keeps the value within the int that pollReady passes on.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    return std::clamp(left, std::chrono::milliseconds::zero(), std::chrono::milliseconds(1 << 30));
}

int pollReady(int fd, short events, std::chrono::milliseconds wait) {
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, static_cast<int>(wait.count()));
}

bool peerIsThisUser(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof credentials &&
           credentials.uid == ::geteuid();
}

bool sendMessage(int fd, std::span<const std::uint8_t> message, std::chrono::milliseconds wait,
                 const ReadyWait& ready) {
    const auto end = Clock::now() + wait;
    std::size_t sent = 0;
    while (sent < message.size()) {
        // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that could end the
        // process.
        const ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        if (ready(fd, POLLOUT, timeLeft(end)) == 0) return false;
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> receiveMessage(int fd, std::chrono::milliseconds wait,
                                                        const ReadyWait& ready) {
    const auto end = Clock::now() + wait;
    std::array<std::uint8_t, kLengthSize> head{};
    if (!readExactly(fd, head.data(), head.size(), end, ready)) return std::nullopt;
    const auto length = messageLength(head);
    if (!length) return std::nullopt;
    std::vector<std::uint8_t> body(*length);
    // Uses the same end as the length word, so a slow head leaves less time for the body.
    if (!readExactly(fd, body.data(), body.size(), end, ready)) return std::nullopt;
    return body;
}

}  // namespace qel::device
