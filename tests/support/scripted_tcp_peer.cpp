#include "tests/support/scripted_tcp_peer.h"

#include "tests/support/tcp_listening.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qel::test {
namespace {

constexpr int kLookMs = 5;  // how often a waiting peer looks whether the test ended

// Waits until the socket is ready for `events` or the peer is told to stop.
bool waitFor(int fd, short events, const std::atomic<bool>& stop) {
    while (!stop) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, kLookMs);
        if (ready > 0) return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0 || (p.revents & events);
        if (ready < 0) return false;
    }
    return false;
}

// Sends all of `bytes`; false once the client has gone or the test ended.
bool sendAll(int fd, const std::string& bytes, const std::atomic<bool>& stop) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        if (!waitFor(fd, POLLOUT, stop)) return false;
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) sent += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    }
    return true;
}

// Takes what the client sent, so that its sends never block.
void drain(int fd) {
    char sink[4096];
    while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
}

}  // namespace

ScriptedTcpPeer::ScriptedTcpPeer(PeerScript script) : script_(std::move(script)) {
    listener_ = listenOnLoopback(port_);
    if (listener_ < 0) return;
    thread_ = std::thread([this] { serve(); });
}

ScriptedTcpPeer::~ScriptedTcpPeer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

void ScriptedTcpPeer::serve() {
    if (!waitFor(listener_, POLLIN, stop_)) return;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    bool alive = sendAll(client, script_.greeting, stop_) && !script_.closeAfterGreeting;
    std::size_t sent = 0;
    while (alive && !stop_) {
        if (script_.repeat.empty() || (script_.repeats != 0 && sent == script_.repeats)) {
            // Silent: only notice when the client goes.
            pollfd p{client, POLLIN, 0};
            char sink[4096];
            if (::poll(&p, 1, kLookMs) > 0 && ::recv(client, sink, sizeof sink, MSG_DONTWAIT) == 0) break;
            continue;
        }
        drain(client);
        alive = sendAll(client, script_.repeat, stop_);
        ++sent;
        if (script_.pause.count() > 0) std::this_thread::sleep_for(script_.pause);
    }
    ::close(client);
}

}  // namespace qel::test
