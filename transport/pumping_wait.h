// How every link waits for its peer. The links run on the user-interface
// thread, so a wait that the peer does not end at once keeps the message
// pump going: a click, a client's call, a close or a STOP is seen while a
// slow or silent target takes its time, not once it has answered. The wait
// is inside an exchange, so what the pump delivers starts no exchange of its
// own meanwhile (the target's turn refuses it).
//
// A STOP ends a wait only when the work under way lets it
// (win::StopEndsLinkWaits: a client's wait for a raw block) and the wait may
// end there: a receive still waiting for the first byte of a block, or a
// wait before anything has moved (a connect, a time-out change). A wait
// in the middle of something the peer must see whole (the rest of a block
// being sent, a datagram's acknowledgement, a handshake on the port, a
// request to a driver) goes on to its end: cut short, the peer would take
// what comes next as the rest of it.
#pragma once

#include "platform/ipc/named_event.h"
#include "transport/deadline.h"

#include <chrono>
#include <functional>

namespace qel::transport {

enum class OnStop {
    Ends,    // nothing of a block has moved yet: the wait may end
    GoesOn,  // the peer is in the middle of something: the wait runs out
};

// One wait, looked at in slices: the first look costs no pump pass, as most
// answers come within it; after it the pump runs between looks, at most as
// often as a slice.
class PumpingWait {
public:
    explicit PumpingWait(OnStop onStop);

    // Called between two looks at the peer: runs the pump when it is due and
    // says whether the wait may go on (false once a STOP ends it).
    bool serve();
    // How long the next look may block.
    std::chrono::milliseconds slice() const;

private:
    using Clock = std::chrono::steady_clock;

    OnStop onStop_;
    Clock::time_point nextPump_;
    bool pumped_ = false;
};

// poll() of one descriptor for `events` until it is ready or the deadline
// passes: > 0 ready, 0 at the deadline or on a STOP that ends the wait, < 0
// a failure (errno set; an interrupted poll is tried again).
int pollPumping(int fd, short events, const Deadline& deadline, OnStop onStop);

// The wait of a request to a driver's device, at most `wait`: answered
// whole, so a STOP never cuts it short. Returns as pollPumping does.
int pollDevicePumping(int fd, short events, std::chrono::milliseconds wait);

// Until done() is true (true), or the deadline passes or a STOP ends the
// wait (false).
bool waitPumping(const Deadline& deadline, OnStop onStop, const std::function<bool()>& done);

// As waitPumping, waking when the event is set as well as now and then to look.
bool waitEventPumping(qel::ipc::NamedEvent& event, const Deadline& deadline, OnStop onStop,
                      const std::function<bool()>& done);

}  // namespace qel::transport
