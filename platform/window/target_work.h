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

namespace qel::win {

// Marks target work under way for its lifetime. Nested markers count, so
// the outermost one decides when the work has ended.
class QEL_EXPORT TargetWork {
public:
    TargetWork();
    ~TargetWork();
    TargetWork(const TargetWork&) = delete;
    TargetWork& operator=(const TargetWork&) = delete;
};

// True while any TargetWork lives or a link pumps inside an exchange
// (pumpWithinExchange), at any depth.
QEL_EXPORT bool targetWorkUnderWay();

}  // namespace qel::win
