// Something the person asked for that needs the target once the work under
// way has returned. That work runs below the handler that asks (it pumps
// the events), so the handler cannot wait for it where it stands: the
// request is looked at again from the event loop until the work is over.
#pragma once

#include "platform/portable_types.h"

#include <functional>

class QObject;

namespace qel::host {

// Runs `call` at once when no target work is under way and nothing runs
// below the event loop, otherwise once that has returned; never when
// `owner` has gone by then.
QEL_EXPORT void afterTargetWork(QObject* owner, std::function<void()> call);

}  // namespace qel::host
