// One conversation with the target at a time. Long target work (a command
// and its reply, a download, a load, a step) runs on the user-interface
// thread and pumps events while it waits, so a timer, a tip, a click or a
// client's call can run inside it. Such a handler must not start a second
// exchange: it would send its command into the running one and take that
// one's reply as its own. The work under way holds a TargetWork for its
// length; handlers ask targetWorkUnderWay() and then wait, skip or refuse,
// exactly as they do for a running target.
#pragma once

#include "platform/portable_types.h"
#include "platform/window/target_turn.h"

#include <functional>

namespace qel::win {

// Marks target work under way for its lifetime. Nested markers count, so
// the outermost one decides when the work has ended.
class QEL_EXPORT TargetWork {
public:
    TargetWork();
    ~TargetWork();
    TargetWork(const TargetWork&) = delete;
    TargetWork& operator=(const TargetWork&) = delete;

private:
    const TargetTurn turn_;
};

// Hears, for its lifetime, each end of the outermost TargetWork: a window
// that skipped a read meanwhile reads then. The call comes where the work
// ends, inside the code that did it, so it only posts what it will do.
class QEL_EXPORT TargetWorkEndedListener {
public:
    explicit TargetWorkEndedListener(std::function<void()> ended);
    ~TargetWorkEndedListener();
    TargetWorkEndedListener(const TargetWorkEndedListener&) = delete;
    TargetWorkEndedListener& operator=(const TargetWorkEndedListener&) = delete;

private:
    const TargetTurnListener listener_;
};

// True while any TargetWork lives or a link pumps inside an exchange
// (pumpWithinExchange), at any depth.
QEL_EXPORT bool targetWorkUnderWay();

// Held by target work around each pump it runs itself (a progress bar, a
// box it shows). The work's own commands come before and after the pump;
// whatever starts while it runs is a handler's, and the core refuses it.
// Outside target work it marks nothing: a pump of the script's own wait,
// with the target running freely, leaves every command free.
class QEL_EXPORT PumpWithinWork {
public:
    PumpWithinWork();
    ~PumpWithinWork();
    PumpWithinWork(const PumpWithinWork&) = delete;
    PumpWithinWork& operator=(const PumpWithinWork&) = delete;

private:
    bool counted_;
};

using WorkHandedOver = TurnHandedOver;

// True inside a pump that target work runs (PumpWithinWork or a link's
// pumpWithinExchange): the caller is a handler that work under way let
// through, and what it would send to the target is a second conversation.
QEL_EXPORT bool insideTargetWork();

}  // namespace qel::win
