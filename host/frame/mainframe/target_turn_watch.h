// Where the desktop hears that the target's turn is taken and given back,
// whoever takes it: the person's command, a client's call, a script, a
// window's read. Everything on the desktop that follows the turn listens
// through here, so the source of these two signals is named once.
#pragma once

#include "platform/portable_types.h"

#include <functional>
#include <memory>

namespace qel::host {

class QEL_EXPORT TargetTurnWatch {
public:
    // `started` comes where the outermost work takes the turn, before its
    // first byte, inside that work: it must neither pump nor reach the
    // target. `ended` comes where the outermost work gives it back.
    TargetTurnWatch(std::function<void()> started, std::function<void()> ended);
    ~TargetTurnWatch();
    TargetTurnWatch(const TargetTurnWatch&) = delete;
    TargetTurnWatch& operator=(const TargetTurnWatch&) = delete;

    // No event is being delivered: what runs now was not started by an
    // event, and nothing of a handler is waiting below it.
    static bool outsideEvents();

private:
    struct Listeners;
    std::unique_ptr<Listeners> listeners_;
};

}  // namespace qel::host
