// Waits of the simulator link. The link runs on the user-interface thread, so
// every wait keeps the message pump going while it lasts, and every wait ends
// at a deadline. The waits are inside an exchange, so what the pump delivers
// starts no exchange of its own meanwhile.
#pragma once

#include "platform/ipc/named_event.h"
#include "transport/deadline.h"

#include <functional>

namespace qel::transport {

// Until done() is true (true) or the deadline passes (false).
bool waitPumping(const Deadline& deadline, const std::function<bool()>& done);

// Until done() is true, waking when the event is set as well as now and then
// to look; true when done, false at the deadline.
bool waitEventPumping(qel::ipc::NamedEvent& event, const Deadline& deadline,
                      const std::function<bool()>& done);

}  // namespace qel::transport
