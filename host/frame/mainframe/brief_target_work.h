// A client's call that holds the target for a moment only: a read of its
// memory, a register or a symbol, or one value written. It takes the
// target's turn as any work does, but it is over before a person could
// reach for a button, and a client that reads one value after another over
// a slow link holds the turn most of the time: were each hold shown, the
// tool bar and the menus would change their look a few times a second while
// the target stands still. They keep the look the target's state gives
// them; a command the person gives while such a call holds the turn waits
// for the call to end (CommandsAfterBriefWork).
#pragma once

#include "platform/portable_types.h"

#include <cstdint>

namespace qel::host {

// Held for the length of such a call, around the code that carries it out.
class QEL_EXPORT BriefTargetWork {
public:
    BriefTargetWork();
    ~BriefTargetWork();
    BriefTargetWork(const BriefTargetWork&) = delete;
    BriefTargetWork& operator=(const BriefTargetWork&) = delete;
};

// True when a turn taken here would be brief work's: the innermost
// BriefTargetWork runs in the caller's own delivery. A handler that a pump
// of the call delivers runs deeper, and what it starts is no part of it.
QEL_EXPORT bool briefWorkStartsHere();

// True while the turn held is brief work's.
QEL_EXPORT bool briefWorkHolds();

// The run state a window's look goes by: while a client's brief call holds
// the target, the state the target was last seen in, asking nothing (the
// call is no run, and a window that asked the cache would be told the
// target runs); else `asked`, what the window's own question answered.
QEL_EXPORT std::int32_t runStateForLook(std::int32_t asked);
// True while work holds the target that a window's look shows: any but a
// client's brief call.
QEL_EXPORT bool targetHeldForLook();

// The delivery depth of the brief work that holds the turn, 0 when none
// does: what it was delivered in is at rest again at that depth.
QEL_EXPORT int briefWorkDepth();

}  // namespace qel::host
