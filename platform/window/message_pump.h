// The one replaceable message pump. Long target operations run on the caller's
// thread and call this between steps, and the links while they wait for the
// peer, so that windows stay alive; the desktop program backs it with its own
// event loop, the default one delivers the platform's posted messages and due
// timers. What it delivers below target work finds the target busy: the
// target's turn knows it by the depth of delivery (target_turn.h).
#pragma once

#include "platform/portable_types.h"

namespace qel::win {

class MessagePump {
public:
    virtual ~MessagePump() = default;
    // Delivers what is pending now and returns; never waits for new input.
    virtual void pumpPending() = 0;
    // True when nothing is waiting to be delivered.
    virtual bool queueEmpty() const = 0;
};

// Visible, like the window registry, so that all deliverables of a process
// share the one pump the host installs.
QEL_EXPORT MessagePump& messagePump();
// Replaces the pump for the whole process; null restores the default one.
QEL_EXPORT void setMessagePump(MessagePump* pump);

}  // namespace qel::win
