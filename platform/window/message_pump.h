// The one replaceable message pump. Long target operations run on the caller's
// thread and call this between steps so that windows stay alive; the desktop
// program backs it with its own event loop, the default one delivers the
// platform's posted messages and due timers.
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

// Pumps from inside an exchange with the target: a link that waits for its
// peer between a command and its reply, or the pause a target needs before
// the next command. Events are delivered as by messagePump().pumpPending(),
// so Cancel and STOP are seen, but what they start must not begin another
// exchange on the link: it would send its command into this one and take
// this one's reply as its own. Requests that would (an automation call) wait
// while exchangeUnderWay() and are served once the exchange has returned.
QEL_EXPORT void pumpWithinExchange();
// True while pumpWithinExchange() runs, at any depth. The target's links
// and their pumps live on the user-interface thread only.
QEL_EXPORT bool exchangeUnderWay();

}  // namespace qel::win
