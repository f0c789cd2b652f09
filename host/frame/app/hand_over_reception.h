// The running instance's side of the hand-over: it takes connections and
// reads their records as the bytes come, never waiting for one. A record
// must be whole within a second of its connection, and a sender told Ready
// must confirm within a second, or the connection is closed; a sender that
// leaves is forgotten with its request. Records wait, complete, until the
// desktop is free to carry them out (offer()); only then is the sender told
// Ready, so a second start waits for as long as the desktop is busy. A
// confirmed request keeps its connection until the desktop answers it (what
// it does with the request); one left unanswered closes unanswered, which
// tells its sender that it was not carried out.
//
// The event loop watches one descriptor (watchFd) and calls serve() when it
// is readable and expire() at nextDeadline().
#pragma once

#include "host/frame/app/hand_over_record.h"
#include "platform/system/unique_fd.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace qel::host {

// A request its sender confirmed, with the connection that is to hear what
// becomes of it.
class QEL_EXPORT ConfirmedHandOver {
public:
    ConfirmedHandOver(HandOverRequest request, system::UniqueFd sender)
        : request_(std::move(request)), sender_(std::move(sender)) {}
    const HandOverRequest& request() const { return request_; }
    // Tells the sender, the first time only; the connection then closes.
    void answer(HandOverReply reply);
    bool answered() const { return !sender_; }

private:
    HandOverRequest request_;
    system::UniqueFd sender_;
};

class QEL_EXPORT HandOverReception {
public:
    using Clock = std::chrono::steady_clock;
    // The whole record, from the connection on; and the confirmation, from
    // Ready on.
    static constexpr auto kDeadline = std::chrono::seconds(1);
    // Connections served at a time; more wait unaccepted.
    static constexpr std::size_t kMaxConnections = 16;

    // `listener` stays the caller's; peers not running as `uid` are refused.
    HandOverReception(int listener, unsigned uid);

    HandOverReception(HandOverReception&&) = default;
    HandOverReception& operator=(HandOverReception&&) = default;

    // Readable when a connection or bytes wait.
    int watchFd() const { return watch_.get(); }

    // Takes waiting connections and reads what has come, without blocking.
    void serve(Clock::time_point now);
    // Closes the connections past their deadline, reading what came first.
    void expire(Clock::time_point now);
    // The earliest deadline of a connection, if any has one.
    std::optional<Clock::time_point> nextDeadline() const;

    // True when a complete record waits for the desktop to be free.
    bool recordsWaiting() const;
    // The desktop is free: every complete record's sender is told Ready, or
    // Busy (and forgotten) while `startingUp`.
    void offer(bool startingUp, Clock::time_point now);
    // The next request its sender confirmed, in order, to be answered.
    std::optional<ConfirmedHandOver> takeConfirmed();
    bool confirmedWaiting() const { return !confirmed_.empty(); }

    std::size_t connections() const { return peers_.size(); }

private:
    enum class Stage { Length, Body, Complete, Offered };
    struct Peer {
        system::UniqueFd fd;
        Stage stage = Stage::Length;
        std::vector<std::uint8_t> record;  // sized to what is awaited
        std::size_t got = 0;
        std::optional<Clock::time_point> deadline;
        HandOverRequest request;
    };

    void acceptWaiting(Clock::time_point now);
    // False once the peer is done with: its connection is to be closed.
    bool read(Peer& peer);
    // Closes the connections `keep` says no to.
    template <class Keep>
    void sweep(Keep keep);
    void watchListener(Clock::time_point now);

    int listener_ = -1;
    unsigned uid_ = 0;
    system::UniqueFd watch_;
    bool listenerWatched_ = false;
    // Out of descriptors: the listener rests until then instead of waking
    // the loop again and again.
    std::optional<Clock::time_point> listenerRests_;
    std::vector<Peer> peers_;
    std::deque<ConfirmedHandOver> confirmed_;
};

}  // namespace qel::host
