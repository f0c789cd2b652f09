// The event loop's side of the hand-over: it serves the reception when its
// descriptor wakes and at its deadlines, and carries the confirmed requests
// out from the application's own loop once no work runs below it (a
// download, a script, a dialog, an automation call that waits). Until then
// the second starts are not told Ready and go on waiting. Whoever carries a
// request out answers its sender (Taken before the work, or why not); one
// left unanswered, or still waiting when the desktop closes, is told
// nothing and hears its connection close: not carried out.
#pragma once

#include "host/frame/app/hand_over_reception.h"
#include "platform/portable_types.h"

#include <QSocketNotifier>
#include <QTimer>

#include <functional>

namespace qel::host {

class QEL_EXPORT HandOverWatch {
public:
    using Answer = std::function<void(HandOverReply)>;
    using CarryOut = std::function<void(HandOverRequest, const Answer&)>;
    // `startingUp` answers Busy instead of taking; `carryOut` runs a request
    // and answers it.
    HandOverWatch(HandOverReception& reception, std::function<bool()> startingUp, CarryOut carryOut);
    HandOverWatch(const HandOverWatch&) = delete;
    HandOverWatch& operator=(const HandOverWatch&) = delete;

private:
    void settle();
    void arm();

    HandOverReception& reception_;
    std::function<bool()> startingUp_;
    CarryOut carryOut_;
    QSocketNotifier notifier_;
    QTimer timer_;
    // A look once the work below the loop has returned is asked for already.
    bool recheckQueued_ = false;
};

}  // namespace qel::host
