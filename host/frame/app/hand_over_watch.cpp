#include "host/frame/app/hand_over_watch.h"

#include "host/frame/app/held_close.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace qel::host {

HandOverWatch::HandOverWatch(HandOverReception& reception, std::function<bool()> startingUp,
                             CarryOut carryOut)
    : reception_(reception),
      startingUp_(std::move(startingUp)),
      carryOut_(std::move(carryOut)),
      notifier_(reception.watchFd(), QSocketNotifier::Read) {
    timer_.setSingleShot(true);
    QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { settle(); });
    QObject::connect(&timer_, &QTimer::timeout, [this] { settle(); });
    // Second starts that came during start-up wait in the queue already.
    timer_.start(0);
}

void HandOverWatch::settle() {
    const auto now = HandOverReception::Clock::now();
    reception_.serve(now);
    reception_.expire(now);
    // A request is carried out from the application's own loop only: below
    // a command that pumps events it would run inside that command. A
    // desktop being closed takes nothing more: its senders hear it end.
    if (!workRunningBelowLoop() && !closeHeld()) {
        reception_.offer(startingUp_ && startingUp_(), now);
        while (!workRunningBelowLoop() && !closeHeld()) {
            auto confirmed = reception_.takeConfirmed();
            if (!confirmed) break;
            // A load lets events through: a close meanwhile waits for it,
            // and so do the requests after it.
            const WorkBelowLoop below;
            carryOut_(confirmed->request(), [&confirmed](HandOverReply reply) { confirmed->answer(reply); });
        }
    }
    arm();
}

void HandOverWatch::arm() {
    using namespace std::chrono;
    std::optional<milliseconds> wait;
    if (const auto deadline = reception_.nextDeadline())
        wait = std::max(ceil<milliseconds>(*deadline - HandOverReception::Clock::now()), milliseconds{0});
    if (wait) timer_.start(*wait);
    else timer_.stop();
    // Senders that wait for a busy desktop are looked at again when its work
    // has returned. A held close needs no second look: the desktop ends, and
    // its senders hear it.
    const bool waiting = reception_.recordsWaiting() || reception_.confirmedWaiting();
    if (waiting && workRunningBelowLoop() && !recheckQueued_) {
        recheckQueued_ = true;
        whenWorkHasReturned(&notifier_, [this] {
            recheckQueued_ = false;
            settle();
        });
    }
}

}  // namespace qel::host
