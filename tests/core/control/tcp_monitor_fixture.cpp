#include "tests/core/control/tcp_monitor_fixture.h"

#include "tests/support/tcp_listening.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qel::test {

namespace {

// How often the monitor's thread looks whether an answer fell due or the
// test ended.
constexpr int kLookMs = 1;
// An answer goes into the socket in pieces of at most this much, so that
// one without end is sent only as fast as the host reads it.
constexpr std::size_t kPiece = 4096;

long long microsecondsNow() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::uint32_t scaledMilliseconds() {
    return static_cast<std::uint32_t>(microsecondsNow() / kScaledSecond.count());
}

void PauseMeter::look() {
    const long long now = microsecondsNow();
    const long long last = last_.exchange(now);
    if (last != 0 && now - last > longest_) longest_ = now - last;
}

std::chrono::microseconds PauseMeter::longest() const {
    const long long last = last_;
    const long long awaited = last != 0 ? microsecondsNow() - last : 0;
    return std::chrono::microseconds(std::max(longest_.load(), awaited));
}

TcpScriptedMonitor::TcpScriptedMonitor() {
    listener_ = listenOnLoopback(port_);
    if (listener_ < 0) return;
    // From now on: a thread started late is one kept off the processor.
    pauses_.look();
    thread_ = std::thread([this] { serve(); });
}

TcpScriptedMonitor::~TcpScriptedMonitor() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

std::size_t TcpScriptedMonitor::unread() {
    const std::lock_guard lock(pendingMutex_);
    const long waiting = hostPort_ ? tcpReceiveQueue(hostPort_, port_) : 0;
    return pending_.size() + queued() + static_cast<std::size_t>(std::max(waiting, 0L));
}

void TcpScriptedMonitor::serve() {
    while (!stop_) {
        pauses_.look();
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, kLookMs) <= 0) continue;
        sockaddr_in host{};
        socklen_t size = sizeof host;
        const int client = ::accept4(listener_, reinterpret_cast<sockaddr*>(&host), &size, SOCK_CLOEXEC);
        if (client < 0) continue;
        // A small send buffer keeps what an answer without end has in flight
        // small.
        const int buffer = 16 * 1024;
        ::setsockopt(client, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
        hostPort_ = ntohs(host.sin_port);
        exchange(client);
        ::close(client);
        return;
    }
}

void TcpScriptedMonitor::exchange(int client) {
    char incoming[4096];
    while (!stop_) {
        pauses_.look();
        bool sending = false;
        {
            const std::lock_guard lock(pendingMutex_);
            if (pending_.empty()) {
                if (const std::size_t n = deliverable()) pending_ = deliver(std::min(n, kPiece));
            }
            sending = !pending_.empty();
        }
        pollfd p{client, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
        if (::poll(&p, 1, kLookMs) < 0 && errno != EINTR) return;
        if (p.revents & POLLIN) {
            const ssize_t n = ::recv(client, incoming, sizeof incoming, MSG_DONTWAIT);
            if (n == 0) return;  // the host has gone
            if (n > 0) {
                take(std::span<const char>(incoming, static_cast<std::size_t>(n)));
                taken_ += static_cast<std::size_t>(n);
            }
        }
        if (sending && (p.revents & POLLOUT)) {
            const std::lock_guard lock(pendingMutex_);
            const ssize_t n = ::send(client, pending_.data(), pending_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) pending_.erase(0, static_cast<std::size_t>(n));
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
        }
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return;
    }
}

PauseWatch::PauseWatch() {
    thread_ = std::thread([this] {
        while (!stop_) {
            pauses_.look();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

PauseWatch::~PauseWatch() {
    stop_ = true;
    thread_.join();
}

}  // namespace qel::test
