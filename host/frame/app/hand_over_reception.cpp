/*
 * Receives hand-over requests from other processes without blocking on a connection.
 * acceptWaiting() admits peers, read() takes each through its length and body to a complete
 * record, and offer() tells the sender that the desktop is ready. The sender's confirming byte
 * then moves request and connection to confirmed_, where takeConfirmed() collects them for an
 * answer. One epoll descriptor watches the listener and the peers; the caller supplies the time
 * and is expected to call expire() by nextDeadline().
 */
#include "host/frame/app/hand_over_reception.h"

#include "host/frame/automation/local_socket.h"
#include "host/frame/automation/peer_credentials.h"

#include <cerrno>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace qel::host {
namespace {

bool answerByte(int fd, std::uint8_t byte) {
    ssize_t sent = 0;
    // A sender that has gone gives an error instead of SIGPIPE, and a full socket buffer counts as
    // failure instead of holding up the caller.
    do {
        sent = ::send(fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    return sent == 1;
}

void watchDescriptor(int watch, int fd, int operation) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    ::epoll_ctl(watch, operation, fd, &event);
}

}  // namespace

HandOverReception::HandOverReception(int listener, unsigned uid)
    : listener_(listener), uid_(uid), watch_(::epoll_create1(EPOLL_CLOEXEC)) {
    watchListener(Clock::now());
}

// The listener is watched only while a connection could be accepted. Left in the level-triggered
// watch while it rests or all places are taken, it would keep the watch readable with nothing to
// be done about it.
void HandOverReception::watchListener(Clock::time_point now) {
    if (listenerRests_ && now >= *listenerRests_) listenerRests_.reset();
    const bool wanted = !listenerRests_ && peers_.size() < kMaxConnections;
    if (!watch_ || listener_ < 0 || wanted == listenerWatched_) return;
    watchDescriptor(watch_.get(), listener_, wanted ? EPOLL_CTL_ADD : EPOLL_CTL_DEL);
    listenerWatched_ = wanted;
}

void HandOverReception::acceptWaiting(Clock::time_point now) {
    while (listener_ >= 0 && !listenerRests_ && peers_.size() < kMaxConnections) {
        system::UniqueFd fd(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd) {
            // These errors concern one call or one lost connection, so the next is tried; any
            // other ends the loop, with a rest if one is given.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (const auto rest = automation::listenerRestAfter(errno, now)) listenerRests_ = rest;
            break;
        }
        if (!automation::peerAllowed(fd.get(), uid_)) {
            answerByte(fd.get(), hand_over_byte::kRefused);
            continue;
        }
        Peer peer;
        // The first four bytes are the length; the body is later appended to the same buffer.
        peer.record.resize(4);
        // One deadline covers length and body together; arriving bytes do not extend it.
        peer.deadline = now + kDeadline;
        if (watch_) watchDescriptor(watch_.get(), fd.get(), EPOLL_CTL_ADD);
        peer.fd = std::move(fd);
        peers_.push_back(std::move(peer));
    }
    watchListener(now);
}

// True keeps the peer; false makes sweep() drop it, which closes its descriptor unless that has
// moved to confirmed_.
bool HandOverReception::read(Peer& peer) {
    for (;;) {
        if (peer.stage == Stage::Length || peer.stage == Stage::Body) {
            if (peer.got == peer.record.size()) {
                if (peer.stage == Stage::Length) {
                    // The length is little-endian and leaves out its own four bytes: 2C 01 00 00
                    // is 300, so the record grows to 304 while got stays at 4.
                    const std::uint32_t length =
                        std::uint32_t{peer.record[0]} | std::uint32_t{peer.record[1]} << 8 |
                        std::uint32_t{peer.record[2]} << 16 | std::uint32_t{peer.record[3]} << 24;
                    // Checked before the resize, so a sender's number cannot claim memory beyond
                    // the limit.
                    if (length > handOverBodyLimit()) {
                        answerByte(peer.fd.get(), hand_over_byte::kRefused);
                        return false;
                    }
                    peer.record.resize(4 + std::size_t{length});
                    peer.stage = Stage::Body;
                    continue;
                }
                auto request = decodeHandOver(peer.record);
                if (!request) {
                    answerByte(peer.fd.get(), hand_over_byte::kRefused);
                    return false;
                }
                peer.request = std::move(*request);
                peer.record = {};
                peer.stage = Stage::Complete;
                // It waits for the desktop, for as long as the desktop is busy.
                peer.deadline.reset();
                continue;
            }
            const ssize_t got = ::recv(peer.fd.get(), peer.record.data() + peer.got,
                                       peer.record.size() - peer.got, MSG_DONTWAIT);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            // Zero means the sender closed before its record was whole.
            if (got <= 0) return false;
            peer.got += static_cast<std::size_t>(got);
            continue;
        }
        std::uint8_t byte = 0;
        const ssize_t got = ::recv(peer.fd.get(), &byte, 1, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        // The sender has gone, or speaks out of turn: its request goes too.
        if (got <= 0 || peer.stage != Stage::Offered || byte != hand_over_byte::kConfirm) return false;
        // Its connection now waits for the desktop's answer, unwatched.
        if (watch_) ::epoll_ctl(watch_.get(), EPOLL_CTL_DEL, peer.fd.get(), nullptr);
        // Returning false frees the peer's place, so confirmed requests no longer count towards
        // kMaxConnections.
        confirmed_.emplace_back(std::move(peer.request), std::move(peer.fd));
        return false;
    }
}

// Keeps the order of the peers. The predicate may change its peer but must not touch peers_, which
// is being walked.
template <class Keep>
void HandOverReception::sweep(Keep keep) {
    std::vector<Peer> kept;
    kept.reserve(peers_.size());
    for (Peer& peer : peers_) {
        if (keep(peer)) kept.push_back(std::move(peer));
    }
    // The descriptors of the others close with them, which also ends their
    // watch.
    peers_ = std::move(kept);
}

// The watch is level-triggered: it stays readable for as long as a
// descriptor it watches is, so reading them all is what quiets it.
void HandOverReception::serve(Clock::time_point now) {
    acceptWaiting(now);
    sweep([this](Peer& peer) { return read(peer); });
    // Places freed take the connections that waited for them.
    acceptWaiting(now);
    sweep([this](Peer& peer) { return read(peer); });
    watchListener(now);
}

void HandOverReception::expire(Clock::time_point now) {
    // A peer past its deadline gets one last read, as its bytes may already have arrived. It stays
    // only if that completes the record, which clears the deadline; a confirmation found now still
    // reaches confirmed_.
    sweep([this, now](Peer& peer) {
        if (!peer.deadline || *peer.deadline > now) return true;
        return read(peer) && (!peer.deadline || *peer.deadline > now);
    });
    // Comes first because it ends a rest that is over; until then acceptWaiting() would accept
    // nothing.
    watchListener(now);
    acceptWaiting(now);
}

std::optional<HandOverReception::Clock::time_point> HandOverReception::nextDeadline() const {
    // The earliest of the listener's rest and the peers' deadlines; none when there is nothing to
    // wait for.
    std::optional<Clock::time_point> next = listenerRests_;
    for (const Peer& peer : peers_) {
        if (peer.deadline && (!next || *peer.deadline < *next)) next = peer.deadline;
    }
    return next;
}

bool HandOverReception::recordsWaiting() const {
    return std::any_of(peers_.begin(), peers_.end(),
                       [](const Peer& peer) { return peer.stage == Stage::Complete; });
}

void HandOverReception::offer(bool startingUp, Clock::time_point now) {
    sweep([&](Peer& peer) {
        if (peer.stage != Stage::Complete) return true;
        // During the start-up the sender is told so and dropped; its request is not kept for
        // later.
        if (startingUp) {
            answerByte(peer.fd.get(), hand_over_byte::kBusy);
            return false;
        }
        if (!answerByte(peer.fd.get(), hand_over_byte::kReady)) return false;
        peer.stage = Stage::Offered;
        // The wait for the confirming byte is limited anew, since a complete record had no
        // deadline.
        peer.deadline = now + kDeadline;
        return true;
    });
    watchListener(now);
}

std::optional<ConfirmedHandOver> HandOverReception::takeConfirmed() {
    if (confirmed_.empty()) return std::nullopt;
    ConfirmedHandOver request = std::move(confirmed_.front());
    confirmed_.pop_front();
    return request;
}

void ConfirmedHandOver::answer(HandOverReply reply) {
    // The connection closes after the first answer, so a second call does nothing.
    if (!sender_) return;
    answerByte(sender_.get(), handOverReplyByte(reply));
    sender_.reset();
}

}  // namespace qel::host
