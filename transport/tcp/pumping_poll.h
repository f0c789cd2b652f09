// The TCP link's waits for its peer. The link runs on the user-interface
// thread, so a wait that the peer does not end at once keeps the message
// pump going: a close, a click on Cancel or Stop is seen while a slow target
// takes its time, not once it has answered. The wait is inside an exchange,
// so what the pump delivers starts no exchange of its own meanwhile.
#pragma once

#include "transport/deadline.h"

namespace qel::transport {

// poll() of one descriptor for `events` until it is ready or the deadline
// passes: > 0 ready, 0 at the deadline, < 0 a failure (errno set; an
// interrupted poll is tried again).
int pollPumping(int fd, short events, const Deadline& deadline);

}  // namespace qel::transport
