/*
 * Plays the emulator's side of the LAN protocol on two neighbouring loopback UDP ports. The
 * constructor binds the ports and starts a thread, which records each datagram, passes it to the
 * answer function and sends the results back to the sender. Tests read the record from their own
 * thread, so a mutex guards it and a condition variable announces additions. A pipe wakes the
 * thread when the peer is destroyed.
 */
#include "lan_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qel::testing {
namespace {

namespace code = transport::lan::code;

// Port 0 lets the system choose a free one. The caller owns the returned descriptor; on failure it
// gets -1 and nothing stays open.
int bindLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// Gives 0 on failure, including for the -1 of a failed bind, and the constructor takes that as no
// port.
int portOf(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
    return ntohs(address.sin_port);
}

}  // namespace

Datagram lanAnswer(std::uint8_t c, std::uint16_t sequence, std::size_t payloadBytes, std::uint8_t fill) {
    const Datagram payload(payloadBytes, fill);
    return transport::lan::encode({c, 0, sequence}, payload);
}

// Answers repeat the request's sequence number, by which the link matches them to its exchange. An
// empty list means silence.
std::vector<Datagram> LanPeer::plainAnswers(const HeardDatagram& heard) {
    const auto h = heard.header();
    if (heard.query) {
        if (h.code == code::kQuery) return {transport::lan::encodeQueryAnswer({})};
        if (h.code == code::kTakeOver) return {lanAnswer(code::kTakeOverDone, h.sequence)};
        return {};
    }
    switch (h.code) {
    case code::kConnect: return {lanAnswer(code::kConnectDone, h.sequence)};
    case code::kDisconnect: return {lanAnswer(code::kDisconnectDone, h.sequence)};
    case code::kData: return {lanAnswer(code::kDataDone, h.sequence)};
    case code::kRequestData: return {lanAnswer(code::kWait, h.sequence)};
    case code::kPoll: return {lanAnswer(code::kWait, h.sequence)};
    default: return {};
    }
}

LanPeer::LanPeer(Answer answer) : answer_(std::move(answer)) {
    // The query port must be the data port plus one. If the system gives 40000 and 40001 is taken,
    // 40000 is closed and another pair is tried, up to 64 times. Port 65535 is passed over because
    // it has no successor.
    for (int attempt = 0; attempt < 64 && query_ < 0; ++attempt) {
        if (data_ >= 0) ::close(data_);
        data_ = bindLoopback(0);
        port_ = portOf(data_);
        if (port_ > 0 && port_ < 0xFFFF) query_ = bindLoopback(port_ + 1);
    }
    if (::pipe2(stop_, O_CLOEXEC) != 0) stop_[0] = stop_[1] = -1;
    // Started last, since the thread uses the sockets, the pipe and the answer function from its
    // first step.
    thread_ = std::thread([this] { serve(); });
}

LanPeer::~LanPeer() {
    // The thread polls without a time-out, so this byte is what wakes it. It must have been joined
    // before the descriptors it polls are closed.
    if (stop_[1] >= 0) (void)!::write(stop_[1], "x", 1);
    thread_.join();
    for (int fd : {data_, query_, stop_[0], stop_[1]})
        if (fd >= 0) ::close(fd);
}

void LanPeer::serve() {
    for (;;) {
        pollfd fds[3] = {{data_, POLLIN, 0}, {query_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0 || fds[2].revents) return;
        for (int i = 0; i < 2; ++i) {
            if (!fds[i].revents) continue;
            Datagram buffer(1024);
            sockaddr_in from{};
            socklen_t size = sizeof from;
            // MSG_DONTWAIT keeps a readiness report with nothing behind it from blocking the
            // thread, which would then miss the stop byte.
            const ssize_t n = ::recvfrom(fds[i].fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &size);
            if (n < 0) continue;
            buffer.resize(static_cast<std::size_t>(n));
            HeardDatagram heard{i == 1, std::move(buffer)};
            {
                // Recorded before it is answered: once the link has its answer, heard() already
                // includes the request. The lock ends before answer_ runs, so a slow answer does
                // not hold up readers.
                std::lock_guard lock(mutex_);
                heard_.push_back(heard);
            }
            heardMore_.notify_all();
            // The answer leaves from the socket that heard the request. An empty Datagram in the
            // list still goes out, as a zero-length packet.
            for (const auto& a : answer_(heard))
                ::sendto(fds[i].fd, a.data(), a.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
        }
    }
}

namespace {

std::vector<HeardDatagram> ofCode(const std::vector<HeardDatagram>& all, std::uint8_t c) {
    std::vector<HeardDatagram> out;
    for (auto& h : all)
        if (!h.query && h.header().code == c) out.push_back(h);
    return out;
}

}  // namespace

std::vector<HeardDatagram> LanPeer::heard(std::size_t atLeast) const {
    std::unique_lock lock(mutex_);
    // With atLeast 0 the condition already holds and the call returns without waiting.
    heardMore_.wait_for(lock, kHeardWait, [&] { return heard_.size() >= atLeast; });
    return heard_;
}

std::vector<HeardDatagram> LanPeer::heardOf(std::uint8_t c, std::size_t atLeast) const {
    std::unique_lock lock(mutex_);
    // The record mixes codes and both ports, so the matching datagrams are counted anew at each
    // wake-up, under the lock.
    heardMore_.wait_for(lock, kHeardWait, [&] { return ofCode(heard_, c).size() >= atLeast; });
    return ofCode(heard_, c);
}

}  // namespace qel::testing
